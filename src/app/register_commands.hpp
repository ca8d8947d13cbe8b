#pragma once
// The one sender of register commands: the shift screen's buttons and the equipment settings'
// connection check go through it. It checks the session, the store, the cashier's rights, the
// register connection and the operator password first, saves the connection for the store, and
// sends without waiting; every refusal is one text in the register status line.
#include <cstdint>
#include <optional>
#include <string>

#include "model/register_records.hpp"

namespace brovik::app {

struct RetailApp;

// The text of the first check a command for `operation` fails at Unix second `now`, before
// anything is saved or sent; none when the command may go.
std::optional<std::string> fiscal_command_refusal(const RetailApp& app, fiscal::FiscalOperation operation,
                                                  std::uint64_t now);

// Checks, saves the store's register connection, sends. The outcome is `register_status` and,
// once the command is on its way, `fiscal_busy` set and the operator password wiped.
void send_fiscal_command(RetailApp& app, fiscal::FiscalOperation operation);

}  // namespace brovik::app
