// The window's senders. Every send is a non-blocking try: a full or closed channel drops the
// command and shows the worker as busy, and the window goes on drawing.
#include "app/texts.hpp"
#include "app/app_state.hpp"
#include "base/texts.hpp"
#include "labels/template_checks.hpp"
#include "store/drafts.hpp"
#include "store/settings.hpp"

namespace brovik::app {

bool send_worker_command(RetailApp& app, worker::MainCommand command) {
  if (app.workers.main.commands.try_send(std::move(command)) != TrySend::Sent) {
    app.status_text = text::main_worker_busy;
    return false;
  }
  app.main_busy = true;
  app.status_text.clear();
  return true;
}

void request_catalog_refresh(RetailApp& app) {
  if (!app.selected_store) return;
  const auto now = app.clock.monotonic();
  app.last_auto_refresh = now;
  app.import_started = now;
  app.import_progress = api::ImportProgress{};
  app.import_error.reset();
  if (!send_worker_command(app, worker::command::ImportCatalog{*app.selected_store})) {
    app.import_progress.reset();
    app.import_started.reset();
    app.import_error = app.status_text;
  }
}

bool sign_out(RetailApp& app) { return send_worker_command(app, worker::command::SignOut{}); }

void choose_store(RetailApp& app, std::uint64_t warehouse_id) {
  if (store_choice_locked(app) || app.selected_store == warehouse_id) return;
  if (!app.local_store) {
    app.status_text = text::session_invalid;
    return;
  }
  auto draft = load_draft(*app.local_store, static_cast<std::int64_t>(warehouse_id));
  if (!draft) {
    app.status_text = session_error_text(draft.error());
    return;
  }
  app.cart_lines = std::move(draft->lines);
  app.selected_customer = std::move(draft->customer);
  app.selected_store = warehouse_id;
  app.stock_view.reset();
  app.stock_status.clear();
  app.stock_loading = false;
  // The product card's stock request for the new store belongs to the product card, which is
  // not built yet; the card keeps its product and shows no figures until it asks again.
  app.clear_cart_confirm = false;
}

void start_cash_payment(RetailApp& app) {
  if (!app.sale_scope || !app.prepared_intent || app.checkout_busy) return;
  checkout::PreflightCommand command{*app.sale_scope, app.operator_password, *app.prepared_intent,
                                     app.session_generation};
  if (app.workers.checkout.commands.try_send(std::move(command)) != TrySend::Sent) {
    app.checkout_status = text::checkout_worker_busy;
    return;
  }
  app.checkout_busy = true;
  app.preflight_passed = false;
  app.checkout_status = text::checking_register_before_cash;
}

void start_payment_preparation(RetailApp& app, bool cancel) {
  if (!app.sale_scope || app.checkout_busy) return;
  checkout::CheckoutCommand command =
      cancel ? checkout::CheckoutCommand{checkout::CancelCommand{*app.sale_scope, app.session_generation}}
             : checkout::CheckoutCommand{
                   checkout::PayCommand{*app.sale_scope, app.operator_password, app.session_generation}};
  if (app.workers.checkout.commands.try_send(std::move(command)) != TrySend::Sent) {
    // The password stays, so that the cashier can repeat the action.
    app.checkout_status = text::checkout_worker_busy_wait;
    return;
  }
  app.checkout_busy = true;
  app.checkout_status = cancel ? text::cancelling_preparation : text::paying;
  app.operator_password.erase();
}

void send_print_command(RetailApp& app, printing::PrintCommand command) {
  if (!app.sale_scope || app.clock.unix_seconds() >= app.sale_scope->expires_at) {
    app.label_status = text::session_invalid;
    return;
  }
  if (app.workers.print.commands.try_send({app.session_generation, std::move(command)}) != TrySend::Sent) {
    app.label_status = text::print_worker_busy;
    return;
  }
  app.print_busy = true;
  app.label_status.clear();
}

void save_print_settings_ui(RetailApp& app) {
  if (!app.local_store) {
    app.label_status = text::session_invalid;
    return;
  }
  auto saved = save_print_settings(*app.local_store, kPrintSettingsKey, app.print_settings);
  app.label_status = saved ? std::string(text::print_settings_saved) : session_error_text(saved.error());
}

void print_rendered_label(RetailApp& app) {
  if (app.selected_template < app.label_templates.size())
    app.print_settings.template_id = app.label_templates[app.selected_template].id;
  save_print_settings_ui(app);
  if (!app.rendered_pdf) return;
  send_print_command(app, printing::print_command::PrintPdf{app.print_settings.printer, app.label_copies,
                                                           *app.rendered_pdf});
}

std::vector<labels::LabelTemplate> build_label_template_list(const api::SaleScope& scope) {
  std::vector<labels::LabelTemplate> list{labels::default_label_template()};
  list.insert(list.end(), scope.label_templates.begin(), scope.label_templates.end());
  return list;
}

}  // namespace brovik::app
