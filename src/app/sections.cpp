// The central panel of the signed-in window: one section at a time, the two placeholder sections
// and the shift screen from which the cashier checks the register and opens or closes its shift.
#include <array>
#include <string>

#include "app/app_state.hpp"
#include "app/register_commands.hpp"
#include "app/texts.hpp"
#include "app/screens.hpp"
#include "app/widgets.hpp"

namespace brovik::app {
namespace {

const TextLook kHeading{.size = 24.0f};

struct Placeholder {
  std::string_view heading;
  std::string_view description;
  std::array<std::string_view, 4> items;
};

constexpr Placeholder kReturns{text::returns_heading,
                               text::returns_description,
                               {text::returns_item_search, text::returns_item_refund, text::returns_item_reason,
                                text::returns_item_marking}};
constexpr Placeholder kOrders{text::orders_heading,
                              text::orders_description,
                              {text::orders_item_store, text::orders_item_picking, text::orders_item_statuses,
                               text::orders_item_stock}};

void placeholder(const Placeholder& section) {
  text(section.heading, kHeading);
  text(section.description, {.wrap = true});
  space(20.0f);
  for (std::string_view item : section.items) {
    std::string line(text::placeholder_item);
    line.replace(line.find("{}"), 2, item);
    text(line, {.wrap = true});
  }
  space(20.0f);
  text(text::placeholder_note, {.wrap = true});
}

std::string_view kind_name(fiscal::FiscalKind kind) {
  switch (kind) {
    case fiscal::FiscalKind::Atol: return text::register_kind_atol;
    case fiscal::FiscalKind::Evotor: return text::register_kind_evotor;
    case fiscal::FiscalKind::Shtrih: return text::register_kind_shtrih;
    case fiscal::FiscalKind::Dreamkas: return text::register_kind_dreamkas;
  }
  return text::register_kind_atol;
}

std::string_view shift_name(fiscal::ShiftState shift) {
  switch (shift) {
    case fiscal::ShiftState::Closed: return text::shift_closed;
    case fiscal::ShiftState::Open: return text::shift_open;
    case fiscal::ShiftState::Expired: return text::shift_expired;
    case fiscal::ShiftState::Unknown: return text::shift_unknown;
  }
  return text::shift_unknown;
}

// A spinner while the register works; the confirmed shift state; the last register text.
void register_state_row(const RetailApp& app) {
  if (app.fiscal_busy) {
    spinner();
    ImGui::SameLine();
  }
  if (app.register_state) {
    text(shift_name(app.register_state->shift), {});
    ImGui::SameLine();
  }
  if (!app.register_status.empty()) text(app.register_status, {.wrap = true});
}

void shift_screen(RetailApp& app) {
  text(text::shift_heading, kHeading);
  text(kind_name(app.register_config.kind), {});
  text(text::register_where_configured, {.wrap = true});
  ImGui::BeginDisabled(app.fiscal_busy);
  show_shift_controls(app);
  ImGui::EndDisabled();
  register_state_row(app);
  ImGui::Separator();
  text(text::cash_not_yet, {.wrap = true});
}

}  // namespace

void show_operator_password(RetailApp& app) {
  if (app.register_config.kind != fiscal::FiscalKind::Shtrih) return;
  text(text::operator_password_label, {});
  secret_field("##operator-password", app.operator_password, 8,
               {.width = 220.0f, .height = 34.0f, .padding = ImVec2(12.0f, 8.0f), .masked = true});
}

void show_shift_controls(RetailApp& app) {
  show_operator_password(app);
  // Drawn disabled while the register works; the checks below refuse a click all the same.
  if (ImGui::Button(text::check_register.data())) send_fiscal_command(app, fiscal::FiscalOperation::Status);
  ImGui::BeginDisabled(app.register_unconfirmed);
  if (ImGui::Button(text::open_shift.data())) app.pending_shift_operation = fiscal::FiscalOperation::OpenShift;
  ImGui::SameLine();
  if (ImGui::Button(text::close_shift.data())) app.pending_shift_operation = fiscal::FiscalOperation::CloseShift;
  ImGui::EndDisabled();
  if (!app.pending_shift_operation) return;
  ImGui::Separator();
  text(*app.pending_shift_operation == fiscal::FiscalOperation::OpenShift ? text::confirm_open_shift
                                                                           : text::confirm_close_shift,
       {.wrap = true});
  if (ImGui::Button(text::shift_confirm.data())) {
    const fiscal::FiscalOperation operation = *app.pending_shift_operation;
    // Cleared first: a refused command has to be asked for again.
    app.pending_shift_operation.reset();
    send_fiscal_command(app, operation);
  }
  ImGui::SameLine();
  if (ImGui::Button(text::shift_cancel.data())) app.pending_shift_operation.reset();
}

void show_central_section(RetailApp& app) {
  space(16.0f);
  switch (app.section) {
    case Section::Selling:
      // The sale screen comes with the cart and payment screens; it is drawn here disabled
      // while a payment is in progress.
      break;
    case Section::Products:
      // The catalogue section comes with the catalogue screens.
      break;
    case Section::Returns: placeholder(kReturns); break;
    case Section::Orders: placeholder(kOrders); break;
    case Section::Shift: shift_screen(app); break;
    case Section::SettingsPage:
      // Of the settings, the heading, the tab row and the first tab's account block (where the
      // cashier signs out) are here; the equipment and photo tabs and the refresh switch come
      // with their screens.
      if (ImGui::BeginChild("settings-scroll")) {
        text(text::section_settings, kHeading);
        space(10.0f);
        show_settings_tabs(app.settings_tab);
        ImGui::Separator();
        if (app.settings_tab == 0) show_login_screen(app);
      }
      ImGui::EndChild();
      break;
    case Section::Account: show_login_screen(app); break;
  }
}

}  // namespace brovik::app
