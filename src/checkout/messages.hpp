#pragma once
// What the window and the checkout worker say to each other. The messages are values handed
// over inside the process, never written out. Each command is a deep copy made when it was
// sent; the worker owns it, and the register password it carries is zeroed on every path
// before the next command is taken.
#include <cstdint>
#include <optional>
#include <variant>

#include "api/sale_scope.hpp"
#include "base/result.hpp"
#include "base/secret.hpp"
#include "base/sign_in_error.hpp"
#include "model/intent.hpp"
#include "model/receipt.hpp"
#include "model/sale.hpp"

namespace brovik::checkout {

// Check the register for this intent before any money is taken; nothing is printed.
struct PreflightCommand {
  api::SaleScope scope;
  Secret password;  // the register operator's, handed to every receipt job of the command
  Intent intent;    // the window's copy; the store holds none yet
  std::uint64_t generation = 0;
};

// Drive the store's active checkout to its end, or take it up again after an interruption;
// with `requisites`, those the cashier typed from the receipt the register made without telling
// them, for the checkout whose receipt waits for them.
struct PayCommand {
  api::SaleScope scope;
  Secret password;
  std::uint64_t generation = 0;
  std::optional<PrintedRequisites> requisites;
};

// End the store's active checkout while no money step has begun.
struct CancelCommand {
  api::SaleScope scope;
  std::uint64_t generation = 0;
};

using CheckoutCommand = std::variant<PreflightCommand, PayCommand, CancelCommand>;

// The one answer to each command. `result` holds the recorded sale after a Pay, nothing
// after a Cancel or a passed preflight, or the cashier's failure (RequisitesRequired: the
// register made the receipt and the cashier must type its requisites). The window drops an
// answer whose generation is not its current session's.
struct CheckoutEvent {
  Result<std::optional<Sale>, SignInError> result = std::optional<Sale>();
  std::uint64_t generation = 0;
  bool preflight = false;  // it answers a PreflightCommand
};

}  // namespace brovik::checkout
