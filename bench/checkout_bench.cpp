// A cash sale on the stand-in ATOL register from the cashier's Pay to `Complete`: the checkout
// worker's `advance_checkout` with the workstation's own receipt children, as the window waits
// for it. Beside it, what one child costs before it does any work: the receipt and fiscal
// children started on an empty job, which each refuses and answers at once.
//
//   BM_CashSale           Pay to Complete: every receipt job of the sale, each a child process
//   BM_ReceiptChildStart  "--receipt-job" started, handed "{}", its reply read, reaped
//   BM_FiscalChildStart   the same with "--fiscal-job"
//
// Each sale starts from a fresh data folder and a register with its shift open, prepared
// outside the timing.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "checkout/checkout_worker.hpp"
#include "platform/child_job.hpp"
#include "platform/child_kinds.hpp"
#include "store/checkout/checkouts.hpp"
#include "store/drafts.hpp"
#include "support/sale_intents.hpp"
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
                                               const Secret& password) {
      return checkout::run_receipt_job(kProgram, in, action, password);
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
