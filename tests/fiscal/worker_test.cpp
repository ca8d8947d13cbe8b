// The fiscal worker's loop with a job runner of the test's own, so that it also runs under
// ThreadSanitizer; the real child is the fiscal job tests' business.
#include "fiscal/worker.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/texts.hpp"
#include "model/texts.hpp"
#include "support/counted_redraws.hpp"

namespace brovik::fiscal {
namespace {

FiscalCommand command(std::uint64_t generation, FiscalOperation operation) {
  FiscalCommand c;
  c.config.serial = "42";
  c.generation = generation;
  c.warehouse_id = 7;
  c.operation = operation;
  c.password = Secret(std::string_view("1234"));
  return c;
}

TEST(FiscalWorker, AnswersEveryCommandInOrderAndEndsWithTheWindowsSender) {
  auto redraws = std::make_shared<brovik::testing::CountedRedraws>();
  auto [window, side] = make_worker_channels<FiscalCommand, FiscalEvent>(1, 1, redraws);
  auto& command_sender = window.commands;
  auto& event_receiver = window.events;
  std::vector<std::string> passwords;  // as each job saw it; the worker runs one job at a time
  std::thread worker([&, side = std::move(side)]() mutable {
    fiscal_worker_loop(
        std::move(side),
        [&](const FiscalJob& job) -> FiscalResult {
          passwords.emplace_back(job.password.view());
          if (job.operation == FiscalOperation::Status) return State{job.config.serial, ShiftState::Open, false};
          return fail(FiscalFailure{std::string(text::register_result_unknown), true});
        });
  });

  ASSERT_TRUE(command_sender.send(command(1, FiscalOperation::Status)));
  ASSERT_TRUE(command_sender.send(command(2, FiscalOperation::CloseShift)));
  const auto first = event_receiver.receive();
  const auto second = event_receiver.receive();
  command_sender = Sender<FiscalCommand>();  // the window closes
  worker.join();

  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->generation, 1u);
  EXPECT_EQ(first->warehouse_id, 7u);
  EXPECT_EQ(first->operation, FiscalOperation::Status);
  ASSERT_TRUE(first->result);
  EXPECT_EQ(*first->result, (State{"42", ShiftState::Open, false}));
  EXPECT_EQ(second->generation, 2u);
  EXPECT_EQ(second->operation, FiscalOperation::CloseShift);
  ASSERT_FALSE(second->result);
  EXPECT_TRUE(second->result.error().unconfirmed);
  EXPECT_EQ(redraws->count.load(), 2);
  EXPECT_EQ(passwords, (std::vector<std::string>{"1234", "1234"}));
}

TEST(FiscalWorker, EndsWhenTheWindowNoLongerReadsItsEvents) {
  auto [window, side] = make_worker_channels<FiscalCommand, FiscalEvent>(1, 1, nullptr);
  auto& command_sender = window.commands;
  auto& event_receiver = window.events;
  std::atomic<int> jobs{0};
  std::thread worker([&, side = std::move(side)]() mutable {
    fiscal_worker_loop(std::move(side), [&](const FiscalJob& job) -> FiscalResult {
      ++jobs;
      return State{job.config.serial, ShiftState::Closed, false};
    });
  });
  { auto gone = std::move(event_receiver); }  // the window has dropped its receiver
  ASSERT_TRUE(command_sender.send(command(1, FiscalOperation::Status)));
  worker.join();  // ends without a second command and with the sender still there
  EXPECT_EQ(jobs.load(), 1);
}

}  // namespace
}  // namespace brovik::fiscal
