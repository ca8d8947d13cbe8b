// The main worker's events, each handed to the feature that owns what it changes. The main
// worker serves one session at a time and its events carry no generation, so an event that
// brings a scope is taken only by the session of the same account: after a sign-out or a reset
// nothing late brings the old account back.
#include <string>
#include <utility>

#include "app/window/event_pump.hpp"
#include "app/catalogue/catalogue.hpp"
#include "app/core/texts.hpp"
#include "app/labels/labels.hpp"
#include "app/payment/payment.hpp"
#include "app/photos/photos.hpp"
#include "app/product_card/product_card.hpp"
#include "app/register/register.hpp"
#include "app/sales/sales.hpp"
#include "app/sign_in/sign_in.hpp"
#include "app/window/texts.hpp"

namespace brovik::app {
namespace {

struct MainEventVisitor {
  RetailApp& app;

  void operator()(worker::event::Notice& e) const { set_status_line(app, std::move(e.text)); }
  void operator()(worker::event::CatalogProgress& e) const { apply_import_progress(app, e.progress); }

  void operator()(worker::event::SessionRestored& e) const {
    if (!e.result) return set_status_line(app, session_error_text(e.result.error()));
    if (e.result->has_value()) start_session(app, std::move(**e.result));
  }

  void operator()(worker::event::SignInFinished& e) const {
    if (e.result) return start_session(app, std::move(e.result).value());
    sign_in_refused(app, e.result.error());
  }

  void operator()(worker::event::AccountRefreshed& e) const {
    if (e.result) return apply_account_checked(app, std::move(e.result).value());
    account_check_failed(app, e.result.error());
  }

  void operator()(worker::event::CatalogImported& e) const {
    if (!e.result) return catalogue_import_failed(app, e.result.error());
    if (!take_over_catalogue(app, std::move(e.result).value())) return;
    // The label templates follow the refreshed scope; a new photo generation starts at once, so
    // that no photo of the old catalogue is taken from here on (the preload waits for the new
    // catalogue's install).
    refresh_label_templates(labels_of(app), *app.sale_scope);
    restart_photos(app, app.sale_scope->client_id, app.sale_scope->user_id);
  }

  void operator()(worker::event::OutboxReport& e) const {
    if (e.result) return apply_outbox_report(app, std::move(e.result).value());
    outbox_pass_failed(app, e.result.error());
  }

  void operator()(worker::event::StockLoaded& e) const { apply_stock_loaded(app, e); }

  void operator()(worker::event::SignedOut& e) const {
    end_session(app, std::string(e.result ? text::signed_out : text::signed_out_locally));
  }
};

// The worker answers each command with exactly one event; a notice, an import's progress and
// the report of a sending pass it ran on its own answer none.
bool answers_command(const worker::MainEvent& event) {
  if (const auto* report = std::get_if<worker::event::OutboxReport>(&event)) return report->answers_command;
  return !std::holds_alternative<worker::event::Notice>(event) &&
         !std::holds_alternative<worker::event::CatalogProgress>(event);
}

}  // namespace

void apply_main_event(RetailApp& app, worker::MainEvent event) {
  if (answers_command(event) && app.main_commands_out > 0) --app.main_commands_out;
  std::visit(MainEventVisitor{app}, event);
}

void poll_worker_events(RetailApp& app) {
  drain_print_events(app);
  follow_pdf_opening(app);
  drain_fiscal_events(app);
  drain_checkout_events(app);
  while (auto event = app.workers->main.events.try_receive().value) apply_main_event(app, std::move(*event));
}

}  // namespace brovik::app
