// The main worker's events applied to the window. The main worker serves one session at a
// time and its events carry no generation, so an event that brings a scope is taken only by
// the session of the same account: after a sign-out or a reset nothing late brings the old
// account back.
#include <algorithm>
#include <string>
#include <utility>

#include "app/app_state.hpp"
#include "app/internal.hpp"
#include "app/texts.hpp"
#include "base/texts.hpp"
#include "media/photo_cache_dir.hpp"
#include "store/catalog.hpp"
#include "store/customers.hpp"
#include "store/drafts.hpp"
#include "store/sales/outbox.hpp"
#include "store/settings.hpp"

namespace brovik::app {
namespace {

bool session_of(const RetailApp& app, const api::SaleScope& scope) {
  return app.sale_scope && app.sale_scope->client_id == scope.client_id && app.sale_scope->user_id == scope.user_id;
}

void wipe_sign_in_secrets(RetailApp& app) {
  app.password_input.erase();
  app.code_input.erase();
  if (app.yandex_challenge) app.yandex_challenge->erase();
}

// The photo cache of the account as the settings ask for it; none when they cannot be resolved.
Result<std::optional<media::PhotoCache>, std::string> account_photo_cache(const RetailApp& app,
                                                                         const api::SaleScope& scope) {
  return media::photo_cache_dir(app.photo_settings, scope.client_id, scope.user_id);
}

void start_session(RetailApp& app, api::SaleScope scope) {
  wipe_sign_in_secrets(app);
  app.code_required = false;
  app.yandex_challenge.reset();

  auto opened = open_store(scope.client_id, scope.user_id);
  if (!opened) {
    app.status_text = session_error_text(opened.error());
    return;
  }
  LocalStore store = std::move(opened).value();
  auto catalogue = load_catalog(store);
  if (!catalogue) {
    app.status_text = session_error_text(catalogue.error());
    return;
  }
  auto updated = read_catalog_updated(store);
  if (!updated) {
    app.status_text = session_error_text(updated.error());
    return;
  }
  std::optional<std::uint64_t> first_store;
  Draft draft;
  if (!scope.warehouses.empty()) {
    first_store = scope.warehouses.front().id;
    auto loaded = load_draft(store, static_cast<std::int64_t>(*first_store));
    if (!loaded) {
      app.status_text = session_error_text(loaded.error());
      return;
    }
    draft = std::move(loaded).value();
  }
  auto group = load_group_catalog(store, kGroupCatalogKey);
  app.group_catalog = group && group->has_value() ? **group : true;
  auto outbox = count_outbox(store);
  if (!outbox) {
    app.status_text = session_error_text(outbox.error());
    return;
  }
  app.outbox_count = static_cast<std::uint64_t>(*outbox);
  app.catalogue = std::move(catalogue).value();
  app.catalog_updated = std::move(updated).value();
  app.selected_store = first_store;
  app.cart_lines = std::move(draft.lines);
  app.selected_customer = std::move(draft.customer);
  auto customers = list_customers(store);
  if (!customers) {
    app.status_text = session_error_text(customers.error());
    return;
  }
  app.customers = std::move(customers).value();

  auto print_settings = load_print_settings(store, kPrintSettingsKey);
  app.print_settings = print_settings ? std::move(print_settings).value() : printing::PrintSettings{};
  app.label_templates = build_label_template_list(scope);
  auto photo_settings = load_photo_settings(store, kPhotoSettingsKey);
  app.photo_settings = photo_settings ? std::move(photo_settings).value() : media::PhotoSettings{};
  std::optional<media::PhotoCache> cache;
  if (auto resolved = account_photo_cache(app, scope)) {
    cache = std::move(resolved).value();
  } else {
    app.photo_status = std::move(resolved).error();
    app.photo_settings = {};
  }
  media::set_photo_cache(*app.workers.media.shared, std::move(cache), app.photo_generation);

  app.local_store = std::move(store);
  app.sale_scope = std::move(scope);
  app.section = Section::Selling;
  app.status_text = text::session_connected;
  start_photo_preload(app);
  if (app.catalogue.empty() && !app.catalog_updated && app.selected_store) request_catalog_refresh(app);
}

void take_over_catalogue(RetailApp& app, worker::ImportedCatalog imported) {
  app.catalogue = std::move(imported.products);
  ++app.photo_generation;
  app.photos.clear();
  app.preload_running = false;
  auto cache = account_photo_cache(app, imported.scope);
  media::set_photo_cache(*app.workers.media.shared, cache ? std::move(cache).value() : std::nullopt,
                         app.photo_generation);
  app.label_templates = build_label_template_list(imported.scope);
  app.sale_scope = std::move(imported.scope);
  app.catalog_updated = std::to_string(imported.updated_at);
  app.import_progress.reset();
  app.import_started.reset();
  app.import_error.reset();
  start_photo_preload(app);
  app.status_text = std::string(text::import_finished_prefix) + std::to_string(app.catalogue.size()) +
                    std::string(text::import_finished_suffix);
  if (app.selected_product) {
    const std::uint64_t shown = app.selected_product->id;
    const auto found = std::find_if(app.catalogue.begin(), app.catalogue.end(),
                                    [&](const Product& product) { return product.id == shown; });
    app.selected_product.reset();
    if (found != app.catalogue.end()) app.selected_product = *found;
  }
}

void take_outbox_report(RetailApp& app, api::OutboxReport report) {
  app.sale_scope = std::move(report.scope);
  if (app.selected_store) {
    for (std::uint64_t sold : report.sold_warehouses) {
      if (sold != *app.selected_store) continue;
      // The quantities shown no longer hold once the service has the sale.
      app.stock_view.reset();
      app.stock_status = text::stock_outdated_by_sale;
      app.stock_loading = false;
      break;
    }
  }
  app.outbox_count = report.pending;
  if (report.error) {
    app.outbox_status = std::move(*report.error);
  } else if (report.pending > 0) {
    app.outbox_status = std::string(text::outbox_waiting_prefix) + std::to_string(report.pending);
  } else {
    app.outbox_status.clear();
  }
}

// A failed answer to a command of the session: SessionInvalid ends the session, any other
// failure shows in the status line of the area concerned.
void session_command_failed(RetailApp& app, const SignInError& error, std::string RetailApp::*line) {
  if (error.is<SignInError::SessionInvalid>()) {
    reset_session_state(app);
    app.status_text = text::session_invalid;
    return;
  }
  app.*line = session_error_text(error);
}

struct MainEventVisitor {
  RetailApp& app;

  void operator()(worker::event::Notice& e) const { app.status_text = std::move(e.text); }
  void operator()(worker::event::CatalogProgress& e) const { app.import_progress = e.progress; }

  void operator()(worker::event::SessionRestored& e) const {
    if (!e.result) {
      app.status_text = session_error_text(e.result.error());
      return;
    }
    if (e.result->has_value()) start_session(app, std::move(**e.result));
  }

  void operator()(worker::event::SignInFinished& e) const {
    if (e.result) {
      start_session(app, std::move(e.result).value());
      return;
    }
    const SignInError& error = e.result.error();
    if (error.is<SignInError::CodeRequired>()) {
      // The typed password stays: the next attempt sends login, password and code together.
      app.code_required = true;
    } else if (const auto* challenge = std::get_if<SignInError::ChallengeRequired>(&error.kind())) {
      wipe_sign_in_secrets(app);
      app.yandex_challenge = challenge->challenge;
      app.code_required = true;
    } else {
      app.password_input.erase();
    }
    app.status_text = session_error_text(error);
  }

  void operator()(worker::event::AccountRefreshed& e) const {
    if (e.result) {
      if (!session_of(app, e.result->scope)) return;
      app.sale_scope = std::move(e.result->scope);
      app.service_unreachable = e.result->offline;
      prepare_sale_intent(app);
      return;
    }
    session_command_failed(app, e.result.error(), &RetailApp::checkout_status);
  }

  void operator()(worker::event::CatalogImported& e) const {
    if (e.result) {
      if (session_of(app, e.result->scope)) take_over_catalogue(app, std::move(e.result).value());
      return;
    }
    const SignInError& error = e.result.error();
    app.import_progress.reset();
    app.import_started.reset();
    app.import_error = session_error_text(error);
    if (error.is<SignInError::SessionInvalid>()) reset_session_state(app);
    app.status_text = session_error_text(error);
  }

  void operator()(worker::event::OutboxReport& e) const {
    if (e.result) {
      if (session_of(app, e.result->scope)) take_outbox_report(app, std::move(e.result).value());
      return;
    }
    session_command_failed(app, e.result.error(), &RetailApp::outbox_status);
  }

  void operator()(worker::event::StockLoaded& e) const {
    app.stock_loading = false;
    if (app.selected_store != e.warehouse_id) return;
    if (e.result) {
      if (!session_of(app, e.result->scope)) return;
      app.sale_scope = std::move(e.result->scope);
      app.stock_view = StockView{e.warehouse_id, std::move(e.result->rows)};
      app.stock_status = text::stock_refreshed;
      return;
    }
    if (e.result.error().is<SignInError::SessionInvalid>()) reset_session_state(app);
    app.stock_status = session_error_text(e.result.error());
  }

  void operator()(worker::event::SignedOut& e) const {
    reset_session_state(app);
    app.status_text = e.result ? text::signed_out : text::signed_out_locally;
  }
};

bool clears_main_busy(const worker::MainEvent& event) {
  return !std::holds_alternative<worker::event::Notice>(event) &&
         !std::holds_alternative<worker::event::CatalogProgress>(event);
}

}  // namespace

void apply_main_event(RetailApp& app, worker::MainEvent event) {
  if (clears_main_busy(event)) app.main_busy = false;
  std::visit(MainEventVisitor{app}, event);
}

void poll_worker_events(RetailApp& app) {
  drain_print_events(app);
  drain_fiscal_events(app);
  follow_register_store(app);
  drain_checkout_events(app);
  follow_checkout_scope(app);
  while (auto event = app.workers.main.events.try_receive().value) apply_main_event(app, std::move(*event));
}

}  // namespace brovik::app
