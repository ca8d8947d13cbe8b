// The print, register and checkout workers' events, and the two follow-ups that keep the
// register panel and the checkout state with the selected store. An event of an ended session
// (or, for the register, of another store) is released without touching anything, not even
// its busy flag: the reset or the store change has already set the state it belongs to.
#include <string>
#include <utility>

#include "app/internal.hpp"
#include "app/texts.hpp"
#include "store/checkout/checkouts.hpp"
#include "store/sales/outbox.hpp"
#include "store/settings.hpp"

namespace brovik::app {
namespace {

bool print_event_current(const RetailApp& app, const printing::PrintEvent& event) {
  return event.generation == app.session_generation && app.sale_scope &&
         app.clock.unix_seconds() < app.sale_scope->expires_at;
}

void apply_print_event(RetailApp& app, printing::PrintEvent event) {
  app.print_busy = false;
  if (!event.result) {
    if (event.kind == printing::PrintKind::RenderLabel) app.print_after_render = false;
    app.label_status = session_error_text(event.result.error());
    return;
  }
  if (auto* listed = std::get_if<printing::PrintersListed>(&*event.result)) {
    app.printers = std::move(listed->names);
    app.label_status = app.printers.empty() ? text::printers_none : text::printers_refreshed;
  } else if (auto* rendered = std::get_if<printing::LabelRendered>(&*event.result)) {
    app.rendered_pdf = std::move(rendered->pdf);
    app.label_status = text::label_rendered;
    if (app.print_after_render) {
      app.print_after_render = false;
      print_rendered_label(app);
    }
  } else {
    app.label_status = text::label_queued;
  }
}

bool fiscal_event_current(const RetailApp& app, const fiscal::FiscalEvent& event) {
  return event.generation == app.session_generation && app.selected_store == event.warehouse_id;
}

void apply_fiscal_event(RetailApp& app, fiscal::FiscalEvent event) {
  app.fiscal_busy = false;
  app.operator_password.erase();
  if (event.result) {
    const fiscal::State& state = *event.result;
    app.register_unconfirmed = state.pending;
    if (state.pending) {
      app.register_status = text::register_pending;
    } else if (event.operation != fiscal::FiscalOperation::Status) {
      app.register_status = text::shift_confirmed;
    } else {
      app.register_status = text::register_checked;
    }
    app.register_state = state;
    return;
  }
  app.register_state.reset();
  // A shift command without an answer leaves the register's state unknown.
  if (event.operation != fiscal::FiscalOperation::Status) app.register_unconfirmed = true;
  app.register_status = std::move(event.result.error().text);
}

// The store's active checkout and outbox as they stand after a Pay or Cancel.
void reload_checkout_state(RetailApp& app) {
  if (!app.local_store) return;
  if (auto active = active_checkout(*app.local_store)) {
    app.active_checkout = std::move(active).value();
  } else {
    app.checkout_status = session_error_text(active.error());
  }
  if (auto count = count_outbox(*app.local_store)) app.outbox_count = static_cast<std::uint64_t>(*count);
}

void apply_checkout_event(RetailApp& app, checkout::CheckoutEvent event) {
  app.checkout_busy = false;
  if (event.preflight) {
    app.preflight_passed = event.result.has_value();
    app.checkout_status = event.result ? std::string(text::preflight_passed) : session_error_text(event.result.error());
    return;
  }
  if (!event.result) {
    app.checkout_status = session_error_text(event.result.error());
  } else if (const auto& sale = *event.result) {
    app.checkout_status =
        std::string(text::receipt_printed_prefix) + sale->number + std::string(text::receipt_printed_suffix);
    app.status_text = app.checkout_status;
    app.cart_lines.clear();
    app.selected_customer.reset();
    app.clear_cart_confirm = false;
    // Not through send_worker_command: the main worker may be busy, and the sale then goes with
    // its own 30 s pass.
    (void)app.workers.main.commands.try_send(worker::command::SendSales{});
  } else {
    app.checkout_status = text::payment_cancelled;
  }
  reload_checkout_state(app);
}

}  // namespace

void drain_print_events(RetailApp& app) {
  while (auto event = app.workers.print.events.try_receive().value)
    if (print_event_current(app, *event)) apply_print_event(app, std::move(*event));
}

void drain_fiscal_events(RetailApp& app) {
  while (auto event = app.workers.fiscal.events.try_receive().value)
    if (fiscal_event_current(app, *event)) apply_fiscal_event(app, std::move(*event));
}

void follow_register_store(RetailApp& app) {
  if (app.selected_store == app.register_config_store || app.fiscal_busy) return;
  app.register_config = {};
  app.operator_password.erase();
  app.register_status.clear();
  app.register_state.reset();
  app.register_unconfirmed = false;
  app.pending_shift_operation.reset();
  app.register_config_store = app.selected_store;
  if (!app.selected_store || !app.local_store) return;
  if (auto config = load_fiscal_config(*app.local_store, fiscal_config_key(*app.selected_store))) {
    app.register_config = std::move(config).value();
  } else {
    app.register_status = session_error_text(config.error());
  }
}

void drain_checkout_events(RetailApp& app) {
  while (auto event = app.workers.checkout.events.try_receive().value)
    if (event->generation == app.session_generation) apply_checkout_event(app, std::move(*event));
}

void follow_checkout_scope(RetailApp& app) {
  std::optional<CheckoutScope> key;
  if (app.sale_scope && app.selected_store)
    key = CheckoutScope{app.sale_scope->client_id, app.sale_scope->user_id, *app.selected_store};
  if (key == app.checkout_scope || app.checkout_busy) return;
  app.checkout_scope = key;
  if (!app.local_store) return;
  if (app.selected_store) {
    auto settings = load_checkout_settings(*app.local_store, checkout_settings_key(*app.selected_store));
    app.sale_settings = settings ? std::move(settings).value() : checkout::Settings{};
  }
  auto active = active_checkout(*app.local_store);
  if (!active) {
    app.checkout_status = session_error_text(active.error());
    return;
  }
  app.active_checkout = std::move(active).value();
  if (app.active_checkout) {
    // A sale interrupted by a crash or a closed window is taken up again at once.
    app.section = Section::Selling;
    start_payment_preparation(app, false);
  }
}

}  // namespace brovik::app
