#pragma once
// The settings' equipment tab: the label printer card, the selected store's register connection
// with its check, the store's sale settings and the card terminal notice. The tab writes only
// its forms (the connection, the sale settings form, the chosen printer, the operator password);
// saving, checking and the printers' list go through the register, payment and labels features'
// actions.

namespace brovik::app {

struct RetailApp;

void show_equipment_settings(RetailApp& app);

// The tab's parts, each drawn where the tab places it.
void show_register_connection(RetailApp& app);
void show_sale_settings(RetailApp& app);
void show_printer_settings(RetailApp& app);

}  // namespace brovik::app
