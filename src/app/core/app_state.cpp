// The core's own half: the workers' start, the clocks, the status line, the main worker's sender
// and what a session's answers share. What touches every feature is the window's
// (window/actions.cpp, window/session.cpp).
#include "app/core/app_state.hpp"

#include <string>
#include <utility>

#include "app/core/texts.hpp"
#include "app/core/workers.hpp"
#include "base/texts.hpp"
#include "checkout/checkout_worker.hpp"
#include "platform/clock.hpp"
#include "worker/main_worker.hpp"

namespace brovik::app {

WorkerLinks start_workers(const GuiContext& gui) {
  WorkerLinks links;
  // The main worker goes first: it restores the saved session while the others start.
  auto main = worker::spawn_main_worker(gui);
  links.main = {std::move(main.commands), std::move(main.events)};
  if (auto media = media::spawn_media_worker(gui)) {
    links.media = std::move(*media);
  } else {
    // No photos: every request is refused, and the settings slot is still there to publish to.
    links.media.shared = std::make_shared<media::MediaShared>();
  }
  links.checkout = checkout::spawn_checkout_worker(gui);
  if (auto fiscal = fiscal::spawn_fiscal_worker(gui)) links.fiscal = std::move(fiscal).value();
  auto print = printing::spawn_print_worker(gui);
  links.print = {std::move(print.commands), std::move(print.events)};
  links.print_generation = std::move(print.generation);
  links.redraw = gui;
  return links;
}

std::function<void()> redraw_request(const RetailApp& app) {
  if (!app.workers->redraw) return {};
  return [gui = app.workers->redraw] { gui->request_redraw(); };
}

AppClock system_clock() {
  return AppClock{[] { return std::chrono::steady_clock::now(); }, [] { return platform::unix_now_secs(); }};
}

std::unique_ptr<RetailApp> create_retail_app(const GuiContext& gui) {
  return std::make_unique<RetailApp>(start_workers(gui), system_clock());
}

bool send_worker_command(RetailApp& app, worker::MainCommand command, WhenRefused refused) {
  const bool quiet = refused == WhenRefused::StayQuiet;
  if (app.workers->main.commands.try_send(std::move(command)) != TrySend::Sent) {
    if (!quiet) set_status_line(app, std::string(text::main_worker_busy));
    return false;
  }
  ++app.main_commands_out;
  if (!quiet) set_status_line(app, {});
  return true;
}

void set_status_line(RetailApp& app, std::string line) { app.status_text = std::move(line); }

bool session_of(const RetailApp& app, const api::SaleScope& scope) {
  return app.sale_scope && app.sale_scope->client_id == scope.client_id && app.sale_scope->user_id == scope.user_id;
}

std::string session_error_text(const SignInError& error) { return std::string(error.display()); }

void end_session(RetailApp& app, std::string line) {
  reset_session_state(app);
  set_status_line(app, std::move(line));
}

bool session_ended_by(RetailApp& app, const SignInError& error) {
  if (!error.is<SignInError::SessionInvalid>()) return false;
  end_session(app, std::string(text::session_invalid));
  return true;
}

void take_refreshed_scope(RetailApp& app, api::SaleScope scope) { app.sale_scope = std::move(scope); }

const char* store_name(const api::Warehouse& store) {
  return store.name && !store.name->empty() ? store.name->c_str() : text::unnamed_store.data();
}

std::optional<std::uint64_t> first_store_of(const api::SaleScope& scope) {
  if (scope.warehouses.empty()) return std::nullopt;
  return scope.warehouses.front().id;
}

}  // namespace brovik::app
