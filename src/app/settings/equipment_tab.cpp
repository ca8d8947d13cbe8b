// The equipment tab: the cards and forms of the labels, register and payment features laid out
// in one page. Every shown name here is a constant, so a frame that changes nothing allocates
// nothing (equipment_tab_bench counts it).
#include "app/settings/settings.hpp"

#include "app/core/app_state.hpp"
#include "app/labels/labels.hpp"
#include "app/look/widgets.hpp"
#include "app/payment/payment.hpp"
#include "app/register/register.hpp"
#include "app/settings/texts.hpp"

namespace brovik::app {

void show_printer_settings(RetailApp& app) {
  text(text::label_printer_heading, {.size = 20.0f, .bold = true});
  text(text::label_printer_hint, {.wrap = true});
  show_label_printer_combo(app, LabelScreen::PrinterCard);
  space(8.0f);
  if (ImGui::Button(text::save_default_printer.data())) save_print_settings_ui(app, LabelScreen::PrinterCard);
  text(labels_of(app).card_status, {.wrap = true});
  text(text::label_printing_note, look::kWeakSmallWrapped);
}

void show_equipment_settings(RetailApp& app) {
  text(text::equipment_heading, look::kHeading);
  space(10.0f);
  {
    Frame card(card_frame());
    show_printer_settings(app);
  }
  space(20.0f);
  text(text::register_heading, look::kBold);
  ImGui::BeginDisabled(register_of(app).fiscal_busy);
  show_register_connection(app);
  ImGui::EndDisabled();
  show_register_state_row(app);
  space(14.0f);
  text(text::sale_heading, look::kBold);
  text(text::sale_settings_hint, {.wrap = true});
  ImGui::BeginDisabled(payment_in_progress(app));
  show_sale_settings(app);
  ImGui::EndDisabled();
  text(payment_of(app).settings_status, {.wrap = true});
  space(12.0f);
  text(text::card_terminal_heading, look::kBold);
  text(text::card_terminal_description, {.wrap = true});
  text(text::card_terminal_note, look::kWeakSmallWrapped);
}

}  // namespace brovik::app
