// The checkout worker's thread and its two channels, as the window meets them: one command
// waits while another runs and a third is refused; every answer is followed by a redraw
// request; the loop ends when the window drops either end. Also built under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "checkout/checkout_fixture.hpp"
#include "support/counted_redraws.hpp"
#include "model/texts.hpp"

namespace brovik::checkout {
namespace {

using namespace std::chrono_literals;
using testing::CheckoutFixture;
using testing::Driver;
using brovik::testing::CountedRedraws;
using brovik::testing::scope_admitting;

// Generous: only a machine far too slow for the suite waits this long.
constexpr auto kPatience = 120s;

PayCommand pay(const Intent& in, std::uint64_t generation) {
  return {scope_admitting(in), Secret(std::string_view("1234")), generation, std::nullopt};
}

TEST(CheckoutWorkerLoop, APayThroughTheChannelsEndsInTheSaleAndARedraw) {
  CheckoutFixture f(Driver::Atol);
  f.begin();
  auto gui = std::make_shared<CountedRedraws>();
  CheckoutEnds ends = spawn_checkout_worker(gui, f.noted_jobs());
  ASSERT_EQ(ends.commands.try_send(pay(f.intent(), 3)), TrySend::Sent);
  const auto got = ends.events.receive_for(kPatience);
  ASSERT_TRUE(got.value) << "no answer";
  ASSERT_TRUE(got.value->result) << got.value->result.error().display();
  ASSERT_TRUE(*got.value->result);
  EXPECT_EQ((*got.value->result)->operation_id, f.intent().operation_id);
  EXPECT_EQ(got.value->generation, 3u);
  EXPECT_EQ(f.phase(), "Complete");
  EXPECT_TRUE(gui->saw_one_within(kPatience));
}

// A runner of receipt jobs that holds each job until the test lets it go.
struct HeldJobs {
  std::promise<void> started;
  std::promise<void> release;
  std::shared_future<void> released{release.get_future().share()};
  std::atomic<int> runs{0};

  ReceiptJobRunner runner() {
    return [this](const Intent&, ReceiptAction, const Secret&, const std::optional<PrintedRequisites>&)
               -> ReceiptJobResult {
      if (runs++ == 0) started.set_value();
      released.wait();
      return std::optional<Receipt>();
    };
  }
};

TEST(CheckoutWorkerLoop, OneCommandWaitsWhileAnotherRunsAndAThirdIsRefused) {
  CheckoutFixture f(Driver::Atol);
  HeldJobs jobs;
  auto [ends, side] = make_worker_channels<CheckoutCommand, CheckoutEvent>(
      worker_capacity::checkout_commands, worker_capacity::checkout_events, nullptr);
  std::thread worker([side = std::move(side), runner = jobs.runner()]() mutable {
    checkout_worker_loop(std::move(side), runner);
  });
  const auto preflight = [&](std::uint64_t generation) {
    return PreflightCommand{scope_admitting(f.intent()), Secret(std::string_view("1234")), f.intent(), generation};
  };
  ASSERT_EQ(ends.commands.try_send(preflight(1)), TrySend::Sent);
  jobs.started.get_future().wait();  // the worker runs the first
  EXPECT_EQ(ends.commands.try_send(preflight(2)), TrySend::Sent);
  EXPECT_EQ(ends.commands.try_send(preflight(3)), TrySend::Full);
  jobs.release.set_value();
  for (std::uint64_t generation : {1u, 2u}) {
    const auto got = ends.events.receive_for(kPatience);
    ASSERT_TRUE(got.value);
    EXPECT_EQ(got.value->generation, generation);
    EXPECT_TRUE(got.value->preflight);
  }
  ends.commands = Sender<CheckoutCommand>();
  worker.join();
  EXPECT_EQ(jobs.runs.load(), 2);
}

TEST(CheckoutWorkerLoop, EndsWhenTheWindowDropsItsSender) {
  CheckoutFixture f(Driver::Atol);
  auto [ends, side] = make_worker_channels<CheckoutCommand, CheckoutEvent>(
      worker_capacity::checkout_commands, worker_capacity::checkout_events, nullptr);
  std::thread worker([side = std::move(side), runner = f.noted_jobs()]() mutable {
    checkout_worker_loop(std::move(side), runner);
  });
  ASSERT_EQ(ends.commands.try_send(CancelCommand{scope_admitting(f.intent()), 1}), TrySend::Sent);
  ends.commands = Sender<CheckoutCommand>();
  // The queued command is still answered, then the loop ends with the receiver kept.
  const auto got = ends.events.receive_for(kPatience);
  ASSERT_TRUE(got.value);
  EXPECT_EQ(got.value->result.error().display(), text::sale_check_failed);
  worker.join();
  EXPECT_TRUE(ends.events.try_receive().closed);
}

TEST(CheckoutWorkerLoop, EndsWhenTheWindowDropsItsReceiver) {
  CheckoutFixture f(Driver::Atol);
  auto gui = std::make_shared<CountedRedraws>();
  auto [ends, side] = make_worker_channels<CheckoutCommand, CheckoutEvent>(
      worker_capacity::checkout_commands, worker_capacity::checkout_events, gui);
  std::thread worker([side = std::move(side), runner = f.noted_jobs()]() mutable {
    checkout_worker_loop(std::move(side), runner);
  });
  ends.events = Receiver<CheckoutEvent>();
  // The command is answered into the void, and the loop ends although the window still holds
  // its sender.
  ASSERT_EQ(ends.commands.try_send(CancelCommand{scope_admitting(f.intent()), 1}), TrySend::Sent);
  worker.join();
  EXPECT_EQ(gui->count.load(), 0) << "a redraw for an answer nobody took";
  EXPECT_EQ(ends.commands.try_send(CancelCommand{scope_admitting(f.intent()), 2}), TrySend::Closed)
      << "the window's next command learns that the worker has gone";
}

TEST(CheckoutWorkerLoop, TheSpawnedThreadLetsGoOfTheWindowOnceTheWindowIsGone) {
  CheckoutFixture f(Driver::Atol);
  auto gui = std::make_shared<CountedRedraws>();
  std::weak_ptr<CountedRedraws> held_by_worker = gui;
  {
    CheckoutEnds ends = spawn_checkout_worker(std::move(gui), f.noted_jobs());
  }
  // The detached thread holds the redraw handle for exactly as long as its loop runs.
  const auto until = std::chrono::steady_clock::now() + kPatience;
  while (!held_by_worker.expired() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
  EXPECT_TRUE(held_by_worker.expired()) << "the worker's loop did not end";
}

}  // namespace
}  // namespace brovik::checkout
