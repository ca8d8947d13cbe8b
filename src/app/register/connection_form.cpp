// The selected store's register connection form: the register feature's own form, drawn in the
// equipment tab. A frame that changes nothing allocates nothing here: every shown name is a
// constant, numbers are formatted on the stack and the fields edit through the widgets' kept
// buffer (equipment_tab_bench counts it).
#include <imgui.h>

#include <cinttypes>
#include <cstdio>
#include <string>
#include <string_view>

#include "app/core/app_state.hpp"
#include "app/look/widgets.hpp"
#include "app/register/connection_rules.hpp"
#include "app/register/register.hpp"
#include "app/register/texts.hpp"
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

}  // namespace brovik::app
