// The sales feature's actions: the count of a session's start, the main worker's sending
// passes, the count again after a sale was stored, and the sales window's list.
#include <string>
#include <utility>

#include "api/sale_submission.hpp"
#include "app/core/app_state.hpp"
#include "app/core/workers.hpp"
#include "app/look/money.hpp"
#include "app/look/texts.hpp"
#include "app/product_card/product_card.hpp"
#include "app/sales/sales.hpp"
#include "app/sales/texts.hpp"
#include "store/sales/outbox.hpp"

namespace brovik::app {
namespace {

// How often an open sales window reads the store when nothing told it that a sale changed: a
// sale marked sent elsewhere shows within this.
constexpr std::chrono::seconds kSalesListInterval{1};

}  // namespace

Result<SalesState, SignInError> open_outbox(LocalStore& store) {
  auto count = count_outbox(store);
  if (!count) return fail(std::move(count).error());
  SalesState outbox;
  outbox.count = static_cast<std::uint64_t>(*count);
  return outbox;
}

void apply_outbox_report(RetailApp& app, api::OutboxReport report) {
  if (!session_of(app, report.scope)) return;
  take_refreshed_scope(app, std::move(report.scope));
  if (app.selected_store) {
    for (std::uint64_t sold : report.sold_warehouses) {
      if (sold != *app.selected_store) continue;
      // The quantities shown no longer hold once the service has the sale.
      drop_card_stock(card_of(app), text::stock_outdated_by_sale);
      break;
    }
  }
  SalesState& outbox = sales_of(app);
  outbox.count = report.pending;
  outbox.recent_sales_stale = true;
  if (report.error) {
    outbox.status = std::move(*report.error);
  } else if (report.pending > 0) {
    outbox.status = std::string(text::outbox_waiting_prefix) + std::to_string(report.pending);
  } else {
    outbox.status.clear();
  }
}

void outbox_pass_failed(RetailApp& app, const SignInError& error) {
  if (session_ended_by(app, error)) return;
  sales_of(app).status = session_error_text(error);
  sales_of(app).recent_sales_stale = true;
}

void recount_outbox(RetailApp& app) {
  if (!app.local_store) return;
  // A sale was stored or its checkout ended: the window's list may have changed with it.
  sales_of(app).recent_sales_stale = true;
  if (auto count = count_outbox(*app.local_store)) sales_of(app).count = static_cast<std::uint64_t>(*count);
}

SaleRowTexts sale_row_texts(const SaleQueueRow& row) {
  SaleRowTexts texts;
  texts.number = row.number;
  RublesText total;
  texts.total = std::string(rubles_text(total, row.total_minor)) + std::string(text::rubles_suffix);
  if (row.remote_id) {
    texts.state = std::string(text::sale_delivered_prefix) + std::to_string(*row.remote_id);
  } else {
    texts.state = std::string(text::sale_queued_prefix) + std::to_string(row.attempts);
    texts.retry_at = row.next_attempt;
  }
  return texts;
}

void open_sales_window(SalesState& outbox) {
  outbox.sales_window_open = true;
  outbox.recent_sales_stale = true;
}

void close_sales_window(SalesState& outbox) {
  outbox.sales_window_open = false;
  // Whoever opens it next sees the store as it is then.
  outbox.recent_sales_stale = true;
}

void refresh_recent_sales(RetailApp& app) {
  SalesState& outbox = sales_of(app);
  if (!outbox.sales_window_open || !app.sale_scope || !app.local_store || !app.selected_store) return;
  const auto now = app.clock.monotonic();
  if (!outbox.recent_sales_stale && now - outbox.recent_sales_read_at < kSalesListInterval) return;
  outbox.recent_sales_stale = false;
  outbox.recent_sales_read_at = now;
  auto rows = list_recent_sales(*app.local_store, static_cast<std::int64_t>(*app.selected_store));
  if (!rows) {
    outbox.recent_sales.clear();
    outbox.recent_sales_error = session_error_text(rows.error());
    return;
  }
  outbox.recent_sales_error.clear();
  outbox.recent_sales.clear();
  outbox.recent_sales.reserve(rows->size());
  for (const SaleQueueRow& row : *rows) outbox.recent_sales.push_back(sale_row_texts(row));
}

void send_sales_now(RetailApp& app) {
  // Quiet: a full channel says nothing, the worker's own pass sends the sales then; the report
  // of the pass updates the count and the line.
  (void)send_worker_command(app, worker::command::SendSales{}, WhenRefused::StayQuiet);
}

}  // namespace brovik::app
