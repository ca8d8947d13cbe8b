// The equipment tab. A frame that changes nothing allocates nothing here: every shown name is a
// constant, numbers are formatted on the stack and the fields edit through the widgets' kept
// buffer (equipment_tab_bench counts it).
#include "app/settings/settings.hpp"

#include <array>
#include <cinttypes>
#include <cstdio>
#include <optional>
#include <string>

#include "app/labels/labels.hpp"
#include "app/look/widgets.hpp"
#include "app/payment/payment.hpp"
#include "app/register/connection_rules.hpp"
#include "app/register/register.hpp"
#include "app/settings/texts.hpp"
#include "app/window/app_state.hpp"
#include "platform/child_kinds.hpp"

namespace brovik::app {
namespace {

constexpr float kFieldWidth = 360.0f;

void labelled_field(std::string_view label, const char* id, std::string& value, std::size_t max_chars,
                    float width = kFieldWidth) {
  text(label, {});
  text_field(id, value, max_chars, {.width = width});
}

// The note names the driver host this build starts; the path is fixed for the program's life.
std::string_view shtrih_note() {
  static const std::string note = shtrih_host_note(platform::shtrih_driver_host().program.string());
  return note;
}

void register_kind_choice(RegisterState& till) {
  ImGui::SetNextItemWidth(kFieldWidth);
  if (!ImGui::BeginCombo("##fiscal-kind", register_kind_name(till.config.kind).data())) return;
  for (fiscal::FiscalKind kind : kRegisterKinds) {
    const bool chosen = kind == till.config.kind;
    if (ImGui::Selectable(register_kind_name(kind).data(), chosen) && !chosen) change_register_kind(till, kind);
  }
  ImGui::EndCombo();
}

void baud_choice(fiscal::Config& config) {
  char shown[16];
  std::snprintf(shown, sizeof shown, "%" PRIu32, config.baud);
  ImGui::SetNextItemWidth(140.0f);
  if (!ImGui::BeginCombo("##fiscal-baud", shown)) return;
  for (std::uint32_t rate : fiscal::kShtrihBaudRates) {
    char entry[16];
    std::snprintf(entry, sizeof entry, "%" PRIu32, rate);
    if (ImGui::Selectable(entry, rate == config.baud)) config.baud = rate;
  }
  ImGui::EndCombo();
}

// A drag value on a port number, kept within its range whatever is typed into it.
void port_drag(const char* id, std::uint16_t& port, int max, std::uint16_t (*clamp)(std::int64_t)) {
  int value = port;
  ImGui::SetNextItemWidth(120.0f);
  if (ImGui::DragInt(id, &value, 1.0f, 1, max, "%d", ImGuiSliderFlags_AlwaysClamp)) port = clamp(value);
}

template <class T, std::size_t N>
void optional_choice(const char* id, std::optional<T>& value, const std::array<T, N>& values,
                     std::string_view (*name)(std::optional<T>)) {
  ImGui::SetNextItemWidth(kFieldWidth);
  if (!ImGui::BeginCombo(id, name(value).data())) return;
  for (T each : values)
    if (ImGui::Selectable(name(each).data(), value == each)) value = each;
  ImGui::EndCombo();
}

}  // namespace

void show_register_connection(RetailApp& app) {
  RegisterState& till = register_of(app);
  fiscal::Config& config = till.config;
  register_kind_choice(till);
  const RegisterForm form = register_form(config.kind);
  text(form.description, {.wrap = true});
  labelled_field(text::register_serial_label, "##fiscal-serial", config.serial, kSerialChars);
  if (form.library) labelled_field(text::register_library_label, "##fiscal-library", config.library, kLibraryChars, 560.0f);
  if (form.host) {
    labelled_field(text::register_host_label, "##fiscal-host", config.host, kHostChars);
    text(text::register_host_note, look::kWeakSmallWrapped);
  }
  if (form.com_and_baud) {
    text(text::register_com_label, {});
    ImGui::SameLine();
    port_drag("##fiscal-com", config.com, 256, clamp_com_port);
    ImGui::SameLine();
    baud_choice(config);
    text(shtrih_note(), look::kWeakSmallWrapped);
  }
  if (form.service_port) {
    text(text::register_service_port_label, {});
    ImGui::SameLine();
    port_drag("##fiscal-service-port", config.service_port, 65535, clamp_service_port);
  }
  labelled_field(text::register_cashier_label, "##fiscal-cashier", config.cashier, kCashierChars);
  labelled_field(text::register_cashier_inn_label, "##fiscal-cashier-inn", config.cashier_inn, kCashierInnChars);
  show_operator_password(till);
  space(6.0f);
  if (ImGui::Button(text::save_register_connection.data())) save_register_connection(app);
  ImGui::SameLine();
  if (ImGui::Button(text::check_register_connection.data())) send_fiscal_command(app, fiscal::FiscalOperation::Status);
}

void show_sale_settings(RetailApp& app) {
  // Seeded from the store's saved settings when the store was entered; the sales keep those
  // until the form is saved.
  SaleSettingsForm& form = payment_of(app).sale_settings_form;
  optional_choice("##checkout-sno", form.edited.system, kTaxSystems, tax_system_name);
  optional_choice("##checkout-vat", form.edited.vat, kVatRates, vat_rate_name);
  ImGui::Checkbox(text::card_prices_rub.data(), &form.edited.card_prices_rub);
  text(text::sale_goods_note, look::kWeakSmallWrapped);
  if (ImGui::Button(text::save_sale_settings.data())) save_sale_settings(app);
}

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
