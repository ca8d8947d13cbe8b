#include "app/register_commands.hpp"

#include <algorithm>
#include <utility>

#include "api/sale_scope.hpp"
#include "app/app_state.hpp"
#include "app/texts.hpp"
#include "base/texts.hpp"
#include "fiscal/texts.hpp"
#include "model/unicode_text.hpp"
#include "store/settings.hpp"

namespace brovik::app {
namespace {

bool is_shift_operation(fiscal::FiscalOperation operation) { return operation != fiscal::FiscalOperation::Status; }

bool ascii_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::optional<std::string> fiscal_command_refusal(const RetailApp& app, fiscal::FiscalOperation operation,
                                                  std::uint64_t now) {
  const std::string session_invalid(text::session_invalid);
  if (!app.sale_scope || !app.selected_store) return session_invalid;
  const api::SaleScope& scope = *app.sale_scope;
  const std::uint64_t store = *app.selected_store;
  // An empty set of admitted stores admits none.
  if (const auto& admitted = scope.employee_scope.warehouse_ids; admitted && !admitted->contains(store))
    return session_invalid;
  if (!api::scope_unexpired(scope, now)) return session_invalid;
  if (std::none_of(scope.warehouses.begin(), scope.warehouses.end(),
                   [&](const api::Warehouse& warehouse) { return warehouse.id == store; }))
    return session_invalid;
  if (is_shift_operation(operation) && !scope.cashier_role) return std::string(text::register_rights_missing);
  if (auto valid = fiscal::validate_fiscal_config(app.register_config); !valid) return valid.error();
  if (app.register_config.kind == fiscal::FiscalKind::Shtrih && !ascii_digits(app.operator_password.view()))
    return std::string(text::shtrih_password_invalid);
  if (is_shift_operation(operation) && trim_white_space(app.register_config.cashier).empty())
    return std::string(text::register_cashier_missing);
  if (app.fiscal_busy || (is_shift_operation(operation) && app.register_unconfirmed))
    return std::string(text::register_wait_previous);
  if (!app.local_store) return session_invalid;
  return std::nullopt;
}

void send_fiscal_command(RetailApp& app, fiscal::FiscalOperation operation) {
  if (auto refusal = fiscal_command_refusal(app, operation, app.clock.unix_seconds())) {
    app.register_status = std::move(*refusal);
    return;
  }
  const std::uint64_t store = *app.selected_store;
  // Saved before every command, changed or not, so the register that answers is the one kept.
  if (auto saved = save_fiscal_config(*app.local_store, fiscal_config_key(store), app.register_config); !saved) {
    app.register_status = session_error_text(saved.error());
    return;
  }
  fiscal::FiscalCommand command{.config = app.register_config,
                                .generation = app.session_generation,
                                .warehouse_id = store,
                                .operation = operation,
                                .password = app.operator_password};
  if (app.workers.fiscal.commands.try_send(std::move(command)) != TrySend::Sent) {
    app.register_status = std::string(text::register_module_busy);
    return;
  }
  app.fiscal_busy = true;
  app.register_status = std::string(text::register_checking);
  app.operator_password.erase();
}

}  // namespace brovik::app
