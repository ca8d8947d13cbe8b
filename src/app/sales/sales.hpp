#pragma once
// The sales feature: the sales window "Продажи и отправка в Brovik", and how many sales wait in
// the store's outbox to be sent to the service with the last pass's text.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.hpp"

struct ImVec2;

namespace brovik::api {
struct OutboxReport;
}
namespace brovik {
class LocalStore;
class SignInError;
struct SaleQueueRow;
}

namespace brovik::app {

struct RetailApp;

// One sale of the sales window as it is drawn, its texts made when the list is read.
struct SaleRowTexts {
  std::string number;
  std::string total;           // "123.05 руб."
  std::string state;           // delivered with its order, or queued with its attempts
  std::int64_t retry_at = 0;   // Unix seconds of the next automatic attempt; 0 once delivered
  friend bool operator==(const SaleRowTexts&, const SaleRowTexts&) = default;
};

SaleRowTexts sale_row_texts(const SaleQueueRow& row);

struct SalesState {
  std::uint64_t count = 0;
  std::string status;
  bool sales_window_open = false;
  // The sales window's list. The store is read when the window opens, after an outbox report
  // or a checkout answer, and once a second while it stays open, never in every frame nor
  // while the window is drawn.
  std::vector<SaleRowTexts> recent_sales;
  std::string recent_sales_error;  // the last read's failure, shown instead of the list
  bool recent_sales_stale = true;
  std::chrono::steady_clock::time_point recent_sales_read_at{};
};
// The session's slice of this feature.
SalesState& sales_of(RetailApp& app);
const SalesState& sales_of(const RetailApp& app);

// The outbox as the account's store holds it, for a session's start.
Result<SalesState, SignInError> open_outbox(LocalStore& store);

// The main worker's report of a sending pass of the session's account: the count, the line,
// and the product card's stock dropped when a sale of the selected store was confirmed.
void apply_outbox_report(RetailApp& app, api::OutboxReport report);
void outbox_pass_failed(RetailApp& app, const SignInError& error);

// The count as the store holds it now, after a sale was stored.
void recount_outbox(RetailApp& app);

// The sales window: opened by the cart panel's outbox button, closed by its own close button.
void open_sales_window(SalesState& outbox);
void close_sales_window(SalesState& outbox);

// The open window's list read again from the store when it is due (above): by the frame's
// rules, before anything is drawn, and by the click that opens the window, so that the window
// shows its list from its first frame. A read that fails keeps its text until the next one.
void refresh_recent_sales(RetailApp& app);

// The click on "Проверить отправку": the main worker's pass now, or nothing when it cannot take
// the command (its own 30 s pass sends the sales then).
void send_sales_now(RetailApp& app);

// ---- Screens ----

// The sales window while it is open.
void show_sales_window(RetailApp& app, const ImVec2& place);
// The rows of the list, only those in view drawn; `now` decides which queued sale still waits
// for its automatic retry.
void show_sale_rows(const std::vector<SaleRowTexts>& rows, std::int64_t now);
void show_sale_row(const SaleRowTexts& row, std::int64_t now);

}  // namespace brovik::app
