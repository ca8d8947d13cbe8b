#include "worker/main_worker.hpp"

#include <cassert>
#include <cstdlib>
#include <thread>

#include "api/session_store.hpp"
#include "api/sign_in.hpp"
#include "api/yandex_login.hpp"
#include "store/catalog.hpp"
#include "store/stock_snapshots.hpp"

namespace brovik::worker {
namespace {

class SteadyWorkerClock final : public WorkerClock {
 public:
  time_point now() override { return std::chrono::steady_clock::now(); }
  Received<MainCommand> wait_for_command(Receiver<MainCommand>& commands, time_point deadline) override {
    return commands.receive_until(deadline);
  }
};

template <class T>
bool session_invalid(const Result<T, SignInError>& result) {
  return !result && result.error().template is<SignInError::SessionInvalid>();
}

// The worker's own state and the rules it keeps.
//
// Signed in means: the client was built, a session is in the slot, and the session holds the
// account's scope. Only then does a passing deadline start a sending pass by itself. The
// deadline is never more than one sending interval ahead of the clock.
class MainWorker {
 public:
  MainWorker(Sender<MainEvent>& events, MainWorkerOptions& options)
      : events_(events), options_(options), state_(api::build_api_client()) {
    if (options_.unix_clock != nullptr) state_.clock = options_.unix_clock;
  }

  // Restores the saved session and reports it first of all; false once the window is gone.
  bool start_up() {
    Result<std::optional<api::SaleScope>, SignInError> restored = fail(SignInError::session_invalid());
    std::optional<SignInError> persist_failure;
    if (!state_.client) {
      restored = fail(state_.client.error());
    } else {
      restored = api::restore_session(state_);
      if (restored && *restored) {
        // The restore renewed the tokens: they go back to the credential store at once.
        if (auto persisted = api::persist_session(state_, false); !persisted) persist_failure = persisted.error();
      }
    }
    if (!deliver(event::SessionRestored{std::move(restored)})) return false;
    if (persist_failure && !deliver(event::Notice{std::string(persist_failure->display())})) return false;
    // A restored session sends at once, not 30 s later.
    deadline_ = options_.clock->now();
    return true;
  }

  void run(Receiver<MainCommand>& commands) {
    for (;;) {
      check_invariants();
      std::optional<MainCommand> command;
      if (!(options_.clock->now() >= deadline_ && signed_in())) {
        auto got = options_.clock->wait_for_command(commands, deadline_);
        if (got.closed) return;
        if (!got.value) {
          deadline_ = options_.clock->now() + kSendingInterval;
          if (!signed_in()) continue;
        }
        command = std::move(got.value);
      }
      MainEvent event = command ? handle(std::move(*command)) : MainEvent(sending_pass());
      if (!deliver_with_rules(std::move(event))) return;
    }
  }

 private:
  bool signed_in() const { return state_.client && state_.session && state_.session->scope; }

  void check_invariants() const {
    assert(!state_.session || state_.client);
    if (state_.session) api::check_session(*state_.session);
    assert(deadline_ <= options_.clock->now() + kSendingInterval);
  }

  void redraw() {
    if (options_.gui) options_.gui->request_redraw();
  }

  bool deliver(MainEvent event) {
    const bool sent = events_.send(std::move(event));
    redraw();
    return sent;
  }

  // A progress notice never waits: one that does not fit is dropped.
  void notify_ui(const api::ImportProgress& progress) {
    (void)events_.try_send(event::CatalogProgress{progress});
    redraw();
  }

  SignInError client_failure() const { return state_.client.error(); }

  event::OutboxReport sending_pass() {
    deadline_ = options_.clock->now() + kSendingInterval;
    if (!state_.client) return {fail(client_failure())};
    return {api::send_sale_outbox(state_)};
  }

  MainEvent handle(MainCommand command) {
    return std::visit([&](auto& c) { return handle(c); }, command);
  }

  MainEvent handle(command::SignInYandex&) {
    if (!state_.client) return event::SignInFinished{fail(client_failure())};
    auto code = options_.yandex_child ? api::run_yandex_login_with(*options_.yandex_child) : api::run_yandex_login();
    if (!code) return event::SignInFinished{fail(code.error())};
    return event::SignInFinished{api::login_yandex(state_, api::YandexCode{std::move(code).value()})};
  }
  MainEvent handle(command::ConfirmYandex& c) {
    if (!state_.client) return event::SignInFinished{fail(client_failure())};
    return event::SignInFinished{
        api::login_yandex(state_, api::YandexChallenge{std::move(c.challenge), std::move(c.totp)})};
  }
  MainEvent handle(command::SignIn& c) {
    // Without a client the sign-in still takes the password, and wipes it, before it fails.
    return event::SignInFinished{api::login_password(state_, c.login, std::move(c.password), c.code.view())};
  }
  MainEvent handle(command::ImportCatalog& c) {
    if (!state_.client) return event::CatalogImported{fail(client_failure())};
    auto imported = api::import_catalog(state_, c.warehouse_id,
                                        [this](const api::ImportProgress& p) { notify_ui(p); });
    if (!imported) return event::CatalogImported{fail(imported.error())};
    const std::uint64_t count = imported->products.size();
    notify_ui(api::ImportProgress{count, count, 0, api::ImportStage::Saving});
    auto store = open_store(imported->scope.client_id, imported->scope.user_id);
    if (!store) return event::CatalogImported{fail(store.error())};
    const std::uint64_t now = state_.clock();
    if (auto replaced = replace_catalog(*store, imported->products, now); !replaced)
      return event::CatalogImported{fail(replaced.error())};
    return event::CatalogImported{ImportedCatalog{std::move(imported->scope), std::move(imported->products), now}};
  }
  MainEvent handle(command::LoadStock& c) {
    if (!state_.client) return event::StockLoaded{fail(client_failure()), c.warehouse_id};
    auto fetched = api::fetch_stock(state_, c.warehouse_id, c.product_ids);
    if (!fetched) return event::StockLoaded{std::move(fetched), c.warehouse_id};
    auto store = open_store(fetched->scope.client_id, fetched->scope.user_id);
    if (!store) return event::StockLoaded{fail(store.error()), c.warehouse_id};
    // The store was found among the scope's own, whose identifiers are at most 2^63-1.
    if (auto saved = save_stock_snapshots(*store, static_cast<std::int64_t>(c.warehouse_id), fetched->rows); !saved)
      return event::StockLoaded{fail(saved.error()), c.warehouse_id};
    return event::StockLoaded{std::move(fetched), c.warehouse_id};
  }
  MainEvent handle(command::RefreshAccount&) {
    if (!state_.client) return event::AccountRefreshed{fail(client_failure())};
    return event::AccountRefreshed{api::check_cashier_restrictions(state_)};
  }
  MainEvent handle(command::SendSales&) {
    event::OutboxReport report = sending_pass();
    report.answers_command = true;
    return report;
  }
  MainEvent handle(command::SignOut&) {
    if (!state_.client) return event::SignedOut{fail(SignInError::session_invalid())};
    return event::SignedOut{api::logout(state_)};
  }

  // Whether the answer ends the saved session, leaves it as the pass saved it, or writes it
  // again; a failure to do so follows the answer as a notice.
  std::optional<SignInError> apply_session_rules(const MainEvent& event) {
    if (!state_.client) return std::nullopt;
    const bool rejected = std::visit(
        [](const auto& e) {
          using E = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<E, event::AccountRefreshed> || std::is_same_v<E, event::CatalogImported> ||
                        std::is_same_v<E, event::StockLoaded> || std::is_same_v<E, event::OutboxReport>)
            return session_invalid(e.result);
          return false;
        },
        event);
    Result<void, SignInError> done;
    if (rejected) {
      done = api::disable_session_restore();
    } else if (const auto* report = std::get_if<event::OutboxReport>(&event); report != nullptr && report->result) {
      return std::nullopt;  // the pass saved the session itself
    } else {
      const auto* signed_in = std::get_if<event::SignInFinished>(&event);
      done = api::persist_session(state_, signed_in != nullptr && signed_in->result.has_value());
    }
    if (done) return std::nullopt;
    return std::move(done).error();
  }

  bool deliver_with_rules(MainEvent event) {
    std::optional<SignInError> failed = apply_session_rules(event);
    if (!deliver(std::move(event))) return false;
    return !failed || deliver(event::Notice{std::string(failed->display())});
  }

  Sender<MainEvent>& events_;
  MainWorkerOptions& options_;
  api::WorkerState state_;
  WorkerClock::time_point deadline_{};
};

}  // namespace

std::shared_ptr<WorkerClock> steady_worker_clock() { return std::make_shared<SteadyWorkerClock>(); }

void main_worker_loop(Receiver<MainCommand> commands, Sender<MainEvent> events, MainWorkerOptions options) {
  MainWorker worker(events, options);
  if (!worker.start_up()) return;
  worker.run(commands);
}

MainWorkerChannels spawn_main_worker(std::shared_ptr<GuiContext> gui) {
  MainWorkerOptions options;
  options.gui = std::move(gui);
  return spawn_main_worker(std::move(options));
}

MainWorkerChannels spawn_main_worker(MainWorkerOptions options) {
  auto [command_sender, command_receiver] = make_channel<MainCommand>(kMainChannelCapacity);
  auto [event_sender, event_receiver] = make_channel<MainEvent>(kMainChannelCapacity);
  try {
    std::thread(main_worker_loop, std::move(command_receiver), std::move(event_sender), std::move(options)).detach();
  } catch (...) {
    // The window cannot work without its worker.
    std::abort();
  }
  return {std::move(command_sender), std::move(event_receiver)};
}

}  // namespace brovik::worker
