#pragma once
// The settings section: its tabs (the connection, the equipment, the photos) and the session's
// choice of an automatic catalogue refresh, which are this feature's own. The equipment tab lays
// out the label printer card, the selected store's register connection with its check, the
// store's sale settings and the card terminal notice; each form is drawn by the feature that
// owns it (labels, register, payment), the photo tab by the photos feature.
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

// The printer card of the tab.
void show_printer_settings(RetailApp& app);

}  // namespace brovik::app
