#pragma once
// The outbox feature: how many sales wait to be sent to the service and the last pass's text.
#include <cstdint>
#include <string>

#include "base/result.hpp"

namespace brovik::api {
struct OutboxReport;
}
namespace brovik {
class LocalStore;
class SignInError;
}

namespace brovik::app {

struct RetailApp;

struct OutboxState {
  std::uint64_t count = 0;
  std::string status;
  bool sales_window_open = false;
};

// The outbox as the account's store holds it, for a session's start.
Result<OutboxState, SignInError> open_outbox(LocalStore& store);

// The main worker's report of a sending pass of the session's account: the count, the line,
// and the product card's stock dropped when a sale of the selected store was confirmed.
void apply_outbox_report(RetailApp& app, api::OutboxReport report);
void outbox_pass_failed(RetailApp& app, const SignInError& error);

// The count as the store holds it now, after a sale was stored.
void recount_outbox(RetailApp& app);

// The sales window, opened by the cart panel's outbox button.
void open_sales_window(OutboxState& outbox);

}  // namespace brovik::app
