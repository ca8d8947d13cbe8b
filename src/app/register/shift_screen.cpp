// The shift screen: the register of the selected store, its state, and the buttons from which
// the cashier checks it and opens or closes its shift. The screen writes only the operator
// password and the pending confirmation; every command goes through `send_fiscal_command`.
#include <string>

#include "app/core/app_state.hpp"
#include "app/look/widgets.hpp"
#include "app/register/connection_rules.hpp"
#include "app/register/register.hpp"
#include "app/register/texts.hpp"

namespace brovik::app {
namespace {

std::string_view shift_name(fiscal::ShiftState shift) {
  switch (shift) {
    case fiscal::ShiftState::Closed: return text::shift_closed;
    case fiscal::ShiftState::Open: return text::shift_open;
    case fiscal::ShiftState::Expired: return text::shift_expired;
    case fiscal::ShiftState::Unknown: return text::shift_unknown;
  }
  return text::shift_unknown;
}

}  // namespace

void show_register_state_row(const RetailApp& app) {
  if (register_of(app).fiscal_busy) {
    spinner();
    ImGui::SameLine();
  }
  if (register_of(app).state) {
    text(shift_name(register_of(app).state->shift), {});
    ImGui::SameLine();
  }
  text(register_of(app).status, {.wrap = true});
}

void show_shift_screen(RetailApp& app) {
  text(text::shift_heading, look::kHeading);
  text(register_kind_name(register_of(app).config.kind), {});
  text(text::register_where_configured, {.wrap = true});
  ImGui::BeginDisabled(register_of(app).fiscal_busy);
  show_shift_controls(app);
  ImGui::EndDisabled();
  show_register_state_row(app);
  ImGui::Separator();
  text(text::cash_not_yet, {.wrap = true});
}

void show_operator_password(RegisterState& till) {
  if (till.config.kind != fiscal::FiscalKind::Shtrih) return;
  text(text::operator_password_label, {});
  secret_field("##operator-password", till.operator_password, 8,
               {.width = 220.0f, .height = 34.0f, .padding = ImVec2(12.0f, 8.0f), .masked = true});
}

void show_shift_controls(RetailApp& app) {
  RegisterState& till = register_of(app);
  show_operator_password(till);
  // Drawn disabled while the register works; the checks below refuse a click all the same.
  if (ImGui::Button(text::check_register.data())) send_fiscal_command(app, fiscal::FiscalOperation::Status);
  ImGui::BeginDisabled(till.unconfirmed);
  if (ImGui::Button(text::open_shift.data())) till.pending_shift_operation = fiscal::FiscalOperation::OpenShift;
  ImGui::SameLine();
  if (ImGui::Button(text::close_shift.data())) till.pending_shift_operation = fiscal::FiscalOperation::CloseShift;
  ImGui::EndDisabled();
  if (!till.pending_shift_operation) return;
  ImGui::Separator();
  text(*till.pending_shift_operation == fiscal::FiscalOperation::OpenShift ? text::confirm_open_shift
                                                                           : text::confirm_close_shift,
       {.wrap = true});
  if (ImGui::Button(text::shift_confirm.data())) {
    const fiscal::FiscalOperation operation = *till.pending_shift_operation;
    // Cleared first: a refused command has to be asked for again.
    till.pending_shift_operation.reset();
    send_fiscal_command(app, operation);
  }
  ImGui::SameLine();
  if (ImGui::Button(text::shift_cancel.data())) till.pending_shift_operation.reset();
}

}  // namespace brovik::app
