#include "app/register/register.hpp"

#include <algorithm>
#include <utility>

#include "api/sale_scope.hpp"
#include "app/core/app_state.hpp"
#include "app/core/workers.hpp"
#include "app/register/connection_rules.hpp"
#include "app/register/texts.hpp"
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
  if (api::scope_store(scope, store) == nullptr) return session_invalid;
  if (is_shift_operation(operation) && !scope.cashier_role) return std::string(text::register_rights_missing);
  if (auto valid = fiscal::validate_fiscal_config(register_of(app).config); !valid) return valid.error();
  if (register_of(app).config.kind == fiscal::FiscalKind::Shtrih && !ascii_digits(register_of(app).operator_password.view()))
    return std::string(text::shtrih_password_invalid);
  if (is_shift_operation(operation) && trim_white_space(register_of(app).config.cashier).empty())
    return std::string(text::register_cashier_missing);
  if (register_of(app).fiscal_busy || (is_shift_operation(operation) && register_of(app).unconfirmed))
    return std::string(text::register_wait_previous);
  if (!app.local_store) return session_invalid;
  return std::nullopt;
}

void send_fiscal_command(RetailApp& app, fiscal::FiscalOperation operation) {
  RegisterState& till = register_of(app);
  if (auto refusal = fiscal_command_refusal(app, operation, app.clock.unix_seconds())) {
    till.status = std::move(*refusal);
    return;
  }
  const std::uint64_t store = *app.selected_store;
  // Saved before every command, changed or not, so the register that answers is the one kept.
  if (auto saved = save_fiscal_config(*app.local_store, fiscal_config_key(store), register_of(app).config); !saved) {
    till.status = session_error_text(saved.error());
    return;
  }
  fiscal::FiscalCommand command{.config = register_of(app).config,
                                .generation = app.session_generation,
                                .warehouse_id = store,
                                .operation = operation,
                                .password = till.operator_password};
  if (app.workers->fiscal.commands.try_send(std::move(command)) != TrySend::Sent) {
    till.status = std::string(text::register_module_busy);
    return;
  }
  register_of(app).fiscal_busy = true;
  till.status = std::string(text::register_checking);
  till.operator_password.erase();
}

void change_register_kind(RegisterState& till, fiscal::FiscalKind kind) {
  if (till.fiscal_busy) return;
  if (choose_register_kind(till.config, kind)) till.state.reset();
}

void save_register_connection(RetailApp& app) {
  RegisterState& till = register_of(app);
  // The command out answers for the connection it was sent with, which stays the stored one
  // until its answer.
  if (till.fiscal_busy) {
    till.status = std::string(text::register_wait_previous);
    return;
  }
  till.state.reset();
  // The connection belongs to the store it was loaded for; until the panel has followed a
  // store change it is saved for none.
  const bool session_present = app.local_store && app.selected_store && till.config_store == app.selected_store;
  if (auto refusal = register_connection_refusal(till.config, session_present)) {
    till.status = std::move(*refusal);
    return;
  }
  auto saved = save_fiscal_config(*app.local_store, fiscal_config_key(*app.selected_store), till.config);
  till.status = saved ? std::string(text::register_connection_saved) : session_error_text(saved.error());
}

void wipe_operator_password(RegisterState& till) { till.operator_password.erase(); }

// ---- The register worker's answers ----
// An event of an ended session or of another store is released without touching anything, not
// even the busy mark: the reset or the store change has already set the state it belongs to.

namespace {

bool fiscal_event_current(const RetailApp& app, const fiscal::FiscalEvent& event) {
  return event.generation == app.session_generation && app.selected_store == event.warehouse_id;
}

void apply_fiscal_event(RetailApp& app, fiscal::FiscalEvent event) {
  RegisterState& till = register_of(app);
  register_of(app).fiscal_busy = false;
  till.operator_password.erase();
  if (event.result) {
    const fiscal::State& state = *event.result;
    till.unconfirmed = state.pending;
    if (state.pending) {
      till.status = text::register_pending;
    } else if (event.operation != fiscal::FiscalOperation::Status) {
      till.status = text::shift_confirmed;
    } else {
      till.status = text::register_checked;
    }
    till.state = state;
    return;
  }
  till.state.reset();
  // A shift command without an answer leaves the register's state unknown.
  if (event.operation != fiscal::FiscalOperation::Status) till.unconfirmed = true;
  till.status = std::move(event.result.error().text);
}

}  // namespace

void drain_fiscal_events(RetailApp& app) {
  while (auto event = app.workers->fiscal.events.try_receive().value)
    if (fiscal_event_current(app, *event)) apply_fiscal_event(app, std::move(*event));
}

void enter_register_store(RetailApp& app) {
  // Nothing of the old store's register is kept: a fresh panel for the new one.
  RegisterState& till = register_of(app);
  till = RegisterState{};
  till.config_store = app.selected_store;
  if (!app.selected_store || !app.local_store) return;
  if (auto config = load_fiscal_config(*app.local_store, fiscal_config_key(*app.selected_store))) {
    till.config = std::move(config).value();
  } else {
    till.status = session_error_text(config.error());
  }
}

}  // namespace brovik::app
