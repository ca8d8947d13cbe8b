// The outbox's actions: the count of a session's start, the main worker's sending passes, and
// the count again after a sale was stored.
#include <string>
#include <utility>

#include "api/sale_submission.hpp"
#include "app/app_state.hpp"
#include "app/texts.hpp"
#include "store/sales/outbox.hpp"

namespace brovik::app {

Result<OutboxState, SignInError> open_outbox(LocalStore& store) {
  auto count = count_outbox(store);
  if (!count) return fail(std::move(count).error());
  OutboxState outbox;
  outbox.count = static_cast<std::uint64_t>(*count);
  return outbox;
}

void apply_outbox_report(RetailApp& app, api::OutboxReport report) {
  if (!session_of(app, report.scope)) return;
  app.sale_scope = std::move(report.scope);
  if (app.selected_store) {
    for (std::uint64_t sold : report.sold_warehouses) {
      if (sold != *app.selected_store) continue;
      // The quantities shown no longer hold once the service has the sale.
      drop_card_stock(app.session.card, text::stock_outdated_by_sale);
      break;
    }
  }
  OutboxState& outbox = app.session.outbox;
  outbox.count = report.pending;
  if (report.error) {
    outbox.status = std::move(*report.error);
  } else if (report.pending > 0) {
    outbox.status = std::string(text::outbox_waiting_prefix) + std::to_string(report.pending);
  } else {
    outbox.status.clear();
  }
}

void outbox_pass_failed(RetailApp& app, const SignInError& error) {
  if (!session_ended_by(app, error)) app.session.outbox.status = session_error_text(error);
}

void recount_outbox(RetailApp& app) {
  if (!app.local_store) return;
  if (auto count = count_outbox(*app.local_store)) app.session.outbox.count = static_cast<std::uint64_t>(*count);
}

void open_sales_window(OutboxState& outbox) { outbox.sales_window_open = true; }

}  // namespace brovik::app
