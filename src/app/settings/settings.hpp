#pragma once
// The settings section: its tabs (the connection, the equipment, the photos) and the session's
// choice of an automatic catalogue refresh. The equipment tab holds the label printer card, the
// selected store's register connection with its check, the store's sale settings and the card
// terminal notice. The tabs write only their forms (the connection, the sale settings form, the
// chosen printer, the operator password, the photo settings form); saving, checking and the
// printers' list go through the register, payment, labels and photos features' actions.
#include <cstdint>

namespace brovik::app {

struct RetailApp;

struct SettingsState {
  std::uint8_t tab = 0;  // the connection, the equipment, the photos
  // The catalogue is imported again every 5 minutes while this is on (the frame rules).
  bool auto_refresh = false;
};
SettingsState& settings_of(RetailApp& app);
const SettingsState& settings_of(const RetailApp& app);

// The section "Настройки" with its tabs.
void show_settings_section(RetailApp& app);

void show_equipment_settings(RetailApp& app);

// The tab's parts, each drawn where the tab places it.
void show_register_connection(RetailApp& app);
void show_sale_settings(RetailApp& app);
void show_printer_settings(RetailApp& app);

}  // namespace brovik::app
