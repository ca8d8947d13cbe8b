#include "app/window/app_state.hpp"

#include "app/window/session.hpp"
#include "app/window/workers.hpp"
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

RetailApp::RetailApp(WorkerLinks links, AppClock clock_in)
    : workers(std::make_unique<WorkerLinks>(std::move(links))),
      clock(std::move(clock_in)),
      session(std::make_unique<Session>()) {
  if (!workers->media.shared) workers->media.shared = std::make_shared<media::MediaShared>();
  if (!workers->print_generation) workers->print_generation = std::make_shared<printing::GenerationCell>(0);
  catalogue_kept.last_auto_refresh = clock.monotonic();
}

// The secrets wipe themselves; the channel ends close as the members go, and each worker's
// loop ends by itself at its next wait (the threads are not joined).
RetailApp::~RetailApp() = default;

std::unique_ptr<RetailApp> create_retail_app(const GuiContext& gui) {
  return std::make_unique<RetailApp>(start_workers(gui), system_clock());
}

bool store_choice_locked(const RetailApp& app) { return main_busy(app) || register_of(app).fiscal_busy || payment_in_progress(app); }

bool change_section(RetailApp& app, Section section) {
  if (payment_in_progress(app)) return false;
  app.section = section;
  return true;
}

}  // namespace brovik::app
