// A cash sale on the stand-in ATOL register from the cashier's Pay to `Complete`: the checkout
// worker's `advance_checkout` with the workstation's own receipt children, as the window waits
// for it. Beside it, what one child costs before it does any work: the receipt and fiscal
// children started on an empty job, which each refuses and answers at once.
//
//   BM_CashSale           Pay to Complete: every receipt job of the sale, each a child process
//   BM_CashSaleFromConfirm  the window's side too: from the click on the cash window's confirm
//                         button (the checkout recorded, Pay sent) to the `Complete` sale's event
//                         applied and the cart emptied, through the real checkout worker's
//                         thread, the window drawing on while it waits; split into the window's
//                         confirm step (its store), the preflight child, the receipt children
//                         (print and acknowledgement), the event's application, and the rest
//                         (the worker's store and the hand-overs between the threads)
//   BM_ReceiptChildStart  "--receipt-job" started, handed "{}", its reply read, reaped
//   BM_FiscalChildStart   the same with "--fiscal-job"
//
// Each sale of BM_CashSale starts from a fresh data folder and a register with its shift open,
// prepared outside the timing; BM_CashSaleFromConfirm keeps one signed-in window, whose draft
// and prepared intent are set up outside the timing, and one register that goes on counting.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>

#include "app/core/app_state.hpp"
#include "app/core/workers.hpp"
#include "app/window/frame_rules.hpp"
#include "app/window/session.hpp"
#include "checkout/checkout_worker.hpp"
#include "platform/child_job.hpp"
#include "platform/child_kinds.hpp"
#include "store/checkout/checkouts.hpp"
#include "store/drafts.hpp"
#include "support/sale_intents.hpp"
#include "support/sale_scopes.hpp"
#include "support/temp_folder.hpp"

namespace {

using namespace brovik;
using brovik::testing::AtolStandIn;

const std::filesystem::path kProgram = BROVIK_RETAIL;

// The data folder and the register of one run of the benchmark.
class Till {
 public:
  // The checkout recorded in phase Prepared, as the window records it once the cashier has
  // confirmed the cash, on a register fresh from the box with its shift open.
  bool prepare() {
    std::filesystem::remove_all(data_.path() / "Brovik.retail");
    register_.set_state(brovik::testing::open_shift_state());
    register_.set_knobs("{}");
    brovik::testing::write_file(register_.log(), "");
    auto store = open_store(intent_.client_id, intent_.user_id);
    if (!store) return false;
    return save_draft(*store, static_cast<std::int64_t>(intent_.warehouse_id), intent_.draft.lines,
                      intent_.draft.customer) &&
           begin_checkout(*store, intent_);
  }

  Result<Sale, SignInError> pay() {
    auto store = open_store(intent_.client_id, intent_.user_id);
    if (!store) return fail(store.error());
    const checkout::ReceiptJobRunner jobs = [](const Intent& in, checkout::ReceiptAction action,
                                               const Secret& password,
                                               const std::optional<checkout::PrintedRequisites>& requisites) {
      return checkout::run_receipt_job(kProgram, in, action, password, requisites);
    };
    return checkout::advance_checkout(*store, Secret(std::string_view("1234")), jobs);
  }

 private:
  brovik::testing::TempFolder data_;
  brovik::testing::ScopedEnv xdg_{"XDG_DATA_HOME", data_.path().string()};
  AtolStandIn register_;
  Intent intent_ = brovik::testing::atol_intent();
};

void BM_CashSale(benchmark::State& state) {
  Till till;
  for (auto _ : state) {
    state.PauseTiming();
    if (!till.prepare()) return state.SkipWithError("the checkout could not be begun");
    state.ResumeTiming();
    auto sale = till.pay();
    if (!sale) return state.SkipWithError(std::string(sale.error().display()).c_str());
    benchmark::DoNotOptimize(sale);
  }
}
BENCHMARK(BM_CashSale)->Unit(benchmark::kMillisecond)->UseRealTime();

// The window's wake-up: a worker's redraw request ends the window's sleep at once, as the
// window's event loop does; otherwise it draws again after its frame time.
class Wakeup : public RedrawRequest {
 public:
  void request_redraw() override {
    std::lock_guard lock(mutex_);
    asked_ = true;
    cv_.notify_one();
  }
  void sleep(std::chrono::milliseconds at_most) {
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, at_most, [&] { return asked_; });
    asked_ = false;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool asked_ = false;
};

using Clock = std::chrono::steady_clock;

// Time spent in the receipt children by kind, added up by the worker's thread.
struct ChildTimes {
  std::atomic<std::int64_t> preflight_ns{0};
  std::atomic<std::int64_t> receipt_ns{0};
};

std::int64_t since(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
}

// A signed-in window over the real checkout worker, whose receipt jobs are the workstation's
// own children on the ATOL stand-in. The other workers' far ends are dropped: nothing here
// sends to them but the sale's SendSales, which the main channel takes and nobody reads.
class Window {
 public:
  Window() {
    checkout::ReceiptJobRunner jobs = [times = times_](const Intent& in, checkout::ReceiptAction action,
                                                       const Secret& password,
                                                       const std::optional<checkout::PrintedRequisites>& requisites) {
      const auto start = Clock::now();
      auto result = checkout::run_receipt_job(kProgram, in, action, password, requisites);
      (action == checkout::ReceiptAction::Preflight ? times->preflight_ns : times->receipt_ns) += since(start);
      return result;
    };
    app::WorkerLinks links;
    auto [main_tx, main_rx] = make_channel<worker::MainCommand>(worker_capacity::main_commands);
    auto [event_tx, event_rx] = make_channel<worker::MainEvent>(worker_capacity::main_events);
    main_commands_ = std::make_unique<Receiver<worker::MainCommand>>(std::move(main_rx));
    links.main = {std::move(main_tx), std::move(event_rx)};
    links.media = media::make_media_channels(nullptr, {}).first;
    links.checkout = checkout::spawn_checkout_worker(wakeup_, std::move(jobs));
    links.fiscal = make_worker_channels<fiscal::FiscalCommand, fiscal::FiscalEvent>(1, 1, nullptr).first;
    links.print = make_worker_channels<printing::PrintPair, printing::PrintEvent>(1, 1, nullptr).first;
    links.print_generation = std::make_shared<printing::GenerationCell>(0);
    app_ = std::make_unique<app::RetailApp>(std::move(links), app::system_clock());
  }

  // Signed in at the intent's store, whose account store is opened in the current data folder.
  bool sign_in(const Intent& intent) {
    auto store = open_store(intent.client_id, intent.user_id);
    if (!store) return false;
    app_->local_store.emplace(std::move(store).value());
    app_->sale_scope = brovik::testing::scope_admitting(intent);
    app_->selected_store = intent.warehouse_id;
    app_->main_commands_out = 0;
    return true;
  }

  // What the sale preparation and a passed register check leave: the cart saved as the draft,
  // the intent prepared, the cash typed.
  bool prepare(const Intent& intent) {
    if (!save_draft(*app_->local_store, static_cast<std::int64_t>(intent.warehouse_id), intent.draft.lines,
                    intent.draft.customer))
      return false;
    cart_of(*app_).lines = intent.draft.lines;
    payment_of(*app_).prepared_intent = intent;
    payment_of(*app_).preflight_passed = true;
    payment_of(*app_).received_input = "500";
    while (main_commands_->try_receive().value) {
    }
    return true;
  }

  app::RetailApp& app() { return *app_; }
  Wakeup& wakeup() { return *wakeup_; }
  ChildTimes& times() { return *times_; }

 private:
  std::shared_ptr<ChildTimes> times_ = std::make_shared<ChildTimes>();
  std::shared_ptr<Wakeup> wakeup_ = std::make_shared<Wakeup>();
  std::unique_ptr<Receiver<worker::MainCommand>> main_commands_;
  std::unique_ptr<app::RetailApp> app_;
};

// An operation identifier of 32 hexadecimal digits for the sale `n`.
std::string operation_id(unsigned n) {
  char id[33];
  std::snprintf(id, sizeof id, "%032x", n);
  return id;
}

void BM_CashSaleFromConfirm(benchmark::State& state) {
  brovik::testing::TempFolder data;
  brovik::testing::ScopedEnv xdg{"XDG_DATA_HOME", data.path().string()};
  AtolStandIn register_;  // its shift open
  Window window;
  Intent intent = brovik::testing::atol_intent();
  if (!window.sign_in(intent)) return state.SkipWithError("the account's store could not be opened");
  std::int64_t confirm_ns = 0, event_ns = 0, total_ns = 0, frames = 0;
  unsigned sale = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The register goes on counting its documents, so each sale has a number of its own.
    intent.operation_id = operation_id(++sale);
    if (!window.prepare(intent)) return state.SkipWithError("the draft could not be saved");
    app::RetailApp& app = window.app();
    state.ResumeTiming();

    const auto start = Clock::now();
    app::confirm_cash_payment(app);
    confirm_ns += since(start);
    if (!payment_of(app).checkout_busy) return state.SkipWithError(payment_of(app).status.c_str());
    // The window sleeps between frames until a worker asks it to draw, or its frame time comes.
    while (payment_of(app).checkout_busy) {
      window.wakeup().sleep(std::chrono::milliseconds(16));
      const auto frame = Clock::now();
      app::poll_worker_events(app);
      if (!payment_of(app).checkout_busy) event_ns += since(frame);
      ++frames;
    }
    total_ns += since(start);
    if (!cart_of(app).lines.empty() || payment_of(app).active_checkout)
      return state.SkipWithError(payment_of(app).status.c_str());
  }
  const double n = static_cast<double>(state.iterations());
  const auto ms = [n](double ns) { return benchmark::Counter(ns / n / 1e6); };
  const double preflight = static_cast<double>(window.times().preflight_ns.load());
  const double receipt = static_cast<double>(window.times().receipt_ns.load());
  state.counters["confirm_ms"] = ms(static_cast<double>(confirm_ns));
  state.counters["preflight_child_ms"] = ms(preflight);
  state.counters["receipt_children_ms"] = ms(receipt);
  state.counters["event_ms"] = ms(static_cast<double>(event_ns));
  state.counters["worker_store_and_handover_ms"] =
      ms(static_cast<double>(total_ns - confirm_ns - event_ns) - preflight - receipt);
  state.counters["frames_meanwhile"] = benchmark::Counter(static_cast<double>(frames) / n);
}
BENCHMARK(BM_CashSaleFromConfirm)->Unit(benchmark::kMillisecond)->UseRealTime();

void child_start(benchmark::State& state, platform::ChildKind kind) {
  const platform::ChildCommand command{kProgram, {std::string(platform::child_mode_switch(kind))}};
  platform::ChildJobLimits limits;
  limits.deadline = std::chrono::seconds(30);
  limits.poll = std::chrono::milliseconds(50);
  limits.reply_cap = 4096;
  for (auto _ : state) {
    auto ran = platform::run_child_job(command, limits, Secret(std::string_view("{}")));
    if (!ran || !ran->clean()) return state.SkipWithError("the child did not answer");
    benchmark::DoNotOptimize(ran);
  }
}

void BM_ReceiptChildStart(benchmark::State& state) { child_start(state, platform::ChildKind::ReceiptJob); }
void BM_FiscalChildStart(benchmark::State& state) { child_start(state, platform::ChildKind::FiscalJob); }
BENCHMARK(BM_ReceiptChildStart)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FiscalChildStart)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
