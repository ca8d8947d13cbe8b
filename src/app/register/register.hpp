#pragma once
// The register feature: the selected store's register connection, its last known state and the
// shift screen. One sender of register commands: the shift screen's buttons and the equipment
// settings' connection check go through it. It checks the session, the store, the cashier's
// rights, the register connection and the operator password first, saves the connection for the
// store, and sends without waiting; every refusal is one text in the register status line.
#include <cstdint>
#include <optional>
#include <string>

#include "base/secret.hpp"
#include "model/register_records.hpp"

namespace brovik::app {

struct RetailApp;

struct RegisterState {
  fiscal::Config config;
  std::optional<std::uint64_t> config_store;  // the store `config` was loaded for
  // A register command is out: set by its sender, cleared by its answer.
  bool fiscal_busy = false;
  std::string status;
  std::optional<fiscal::State> state;
  bool unconfirmed = false;
  std::optional<fiscal::FiscalOperation> pending_shift_operation;  // asked, waiting for its confirmation
  Secret operator_password;
};
// The session's slice of this feature.
RegisterState& register_of(RetailApp& app);
const RegisterState& register_of(const RetailApp& app);

// The text of the first check a command for `operation` fails at Unix second `now`, before
// anything is saved or sent; none when the command may go.
std::optional<std::string> fiscal_command_refusal(const RetailApp& app, fiscal::FiscalOperation operation,
                                                  std::uint64_t now);

// Checks, saves the store's register connection, sends. The outcome is the register status and,
// once the command is on its way, `fiscal_busy` set and the operator password wiped.
void send_fiscal_command(RetailApp& app, fiscal::FiscalOperation operation);

// The equipment settings' connection form: another register family chosen (the state shown
// was the other register's), and "Сохранить подключение", which checks the connection and the
// session and stores the connection for the store it was loaded for. Either way the shown state
// is forgotten; the outcome is the register status. Both are refused while a register command
// is out, as the form is greyed then.
void change_register_kind(RegisterState& till, fiscal::FiscalKind kind);
void save_register_connection(RetailApp& app);

// The register worker's events waiting now (of this session and the selected store).
void drain_fiscal_events(RetailApp& app);

// The register's part of entering a store (core/app_state.hpp, `enter_store`): a fresh panel,
// the store's connection loaded, nothing of the old store's kept. The store choice is closed
// while a register command is out, so no answer loses its panel.
void enter_register_store(RetailApp& app);

// The operator password has gone with a command (or is no longer wanted): its buffer is zeroed.
void wipe_operator_password(RegisterState& till);

// The shift screen, its buttons with the confirmation, and the operator password field (only
// for a Shtrih-M register).
void show_shift_screen(RetailApp& app);
void show_shift_controls(RetailApp& app);
void show_operator_password(RegisterState& till);

// The register's row on the shift screen and under the connection form: a spinner while the
// register works, the confirmed shift state, the last register text.
void show_register_state_row(const RetailApp& app);

// The store's connection form with its save and check buttons, drawn in the equipment tab
// (connection_form.cpp): it edits the panel's `config` and `operator_password`.
void show_register_connection(RetailApp& app);

}  // namespace brovik::app
