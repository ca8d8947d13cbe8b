// The receipt child as a process of its own: its request cap, the journal's lock between two
// children, its own watchdog, a child whose parent has gone, and a whole sale cycle with the
// children's leak checks on.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "checkout/receipt_fixture.hpp"
#include "checkout/texts.hpp"
#include "model/secret_json.hpp"
#include "model/texts.hpp"
#include "platform/child_job.hpp"
#include "platform/child_process.hpp"

namespace brovik::checkout {
namespace {

using testing::ChildLeaks;
using testing::Driver;
using testing::ReceiptJobFixture;
using testing::Row;
using A = ReceiptAction;
using namespace std::chrono_literals;

platform::ChildCommand receipt_child() { return platform::ChildCommand{BROVIK_RETAIL, {"--receipt-job"}}; }

platform::ChildJobLimits generous_limits() {
  platform::ChildJobLimits limits;
  limits.deadline = 60s;
  limits.poll = 10ms;
  limits.reply_cap = 131'072;
  return limits;
}

std::string request_text(const Intent& in, A action) {
  return std::string(json::to_secret_json(ReceiptJob{in, action, Secret(std::string_view("1")), std::nullopt}).view());
}

// Runs the child directly and reads its reply.
std::optional<ReceiptReply> run_child(std::string request, const platform::ChildJobLimits& limits = generous_limits()) {
  auto run = platform::run_child_job(receipt_child(), limits, Secret(std::move(request)));
  if (!run || !run->clean()) return std::nullopt;
  auto reply = json::from_json_bytes<ReceiptReply>(run->reply.view());
  return reply ? std::optional<ReceiptReply>(*reply) : std::nullopt;
}

// Waits, with a generous bound, until `done` holds.
template <class Done>
bool eventually(Done done) {
  for (auto give_up = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < give_up;
       std::this_thread::sleep_for(20ms))
    if (done()) return true;
  return false;
}

TEST(ProcessEntry, OnlyTheWholeFirstArgumentChoosesTheReceiptJob) {
  struct Case {
    std::vector<std::string> args;
    bool receipt_job;
  };
  const Case cases[] = {
      {{"--receipt-job", "--fiscal-job"}, true},
      {{"--Receipt-Job"}, false},
      {{"--receipt-job "}, false},
      {{"x", "--receipt-job"}, false},
  };
  testing::ScopedEnv no_leak_check("ASAN_OPTIONS", testing::child_asan_options(testing::ChildLeaks::Unchecked));
  // Without a job the program starts its window: with no display to open it on, it says so and
  // ends with 1 at once. A display inherited from the desktop the suite runs in would show the
  // window and keep it open until the job's time limit ended it.
  testing::ScopedEnv no_display("DISPLAY", std::nullopt);
  testing::ScopedEnv no_wayland("WAYLAND_DISPLAY", std::nullopt);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "no argument" : c.args[0]);
    auto run = platform::run_child_job(platform::ChildCommand{BROVIK_RETAIL, c.args}, generous_limits(), Secret());
    ASSERT_TRUE(run);
    // The job answers on its output and ends with 0 whatever it found.
    EXPECT_EQ(run->exit.code, std::optional<int>(c.receipt_job ? 0 : 1));
    EXPECT_EQ(run->reply.view(), c.receipt_job ? R"({"problem":"Connection","receipt":null,"ok":false})" : "");
  }
}

TEST(ReceiptChildProcess, ReadsARequestUpToItsCap) {
  ReceiptJobFixture f(Driver::Atol);
  const std::string request = request_text(f.intent(), A::Preflight);
  const auto at_cap = run_child(request + std::string(266'240 - request.size(), ' '));
  ASSERT_TRUE(at_cap);
  EXPECT_TRUE(at_cap->ok);
  const auto past_cap = run_child(request + std::string(266'241 - request.size(), ' '));
  ASSERT_TRUE(past_cap);
  EXPECT_EQ(*past_cap, (ReceiptReply{ProblemKind::Connection, std::nullopt, false, std::nullopt, std::nullopt}));
}

TEST(ReceiptChildProcess, ARegisterWithoutASaleDriverIsRefusedBeforeTheJournal) {
  ReceiptJobFixture f(Driver::Atol);
  Intent in = f.intent();
  in.config.kind = fiscal::FiscalKind::Evotor;
  in.config.host = "127.0.0.1";
  const auto reply = run_child(request_text(in, A::Print));
  ASSERT_TRUE(reply);
  EXPECT_EQ(*reply, (ReceiptReply{ProblemKind::Connection, std::nullopt, false, std::nullopt, std::nullopt}));
  EXPECT_FALSE(std::filesystem::exists(f.data_folder()));
}

TEST(ReceiptChildProcess, ASecondChildGetsTheLockTextAtOnceAndTouchesNothing) {
  ReceiptJobFixture f(Driver::Atol);
  f.stand_in().set_knobs(R"({"libfptr_query_data":{"hang":"before","hang_seconds":60}})");
  auto started = platform::ChildProcess::start(BROVIK_RETAIL, std::vector<std::string>{"--receipt-job"},
                                               platform::ProcessGroup::Own);
  ASSERT_TRUE(started);
  platform::ChildProcess first = std::move(started).value();
  const std::string request = request_text(f.intent(), A::Print);
  ASSERT_EQ(::write(first.input().get(), request.data(), request.size()), static_cast<ssize_t>(request.size()));
  first.input().reset();
  // The first child holds the journal while its driver hangs.
  ASSERT_TRUE(eventually([&] { return f.stand_in().read_log().find("\"hang\"") != std::string::npos; }));

  const auto second = f.run(A::Print);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().display(), text::register_busy);
  const auto first_ended = first.has_ended();
  EXPECT_TRUE(first_ended && !*first_ended) << "the first ended before the second was refused";
  first.end();
  EXPECT_EQ(f.row_state(), Row::None);
  EXPECT_EQ(f.documents(), 0u);
}

TEST(ReceiptChildProcess, AHungDriverEndsAtTheChildsOwnWatchdogAndFreesTheLock) {
  ReceiptJobFixture f(Driver::Atol);
  f.stand_in().set_knobs(R"({"libfptr_close_receipt":{"hang":"after","hang_seconds":60}})");
  testing::ScopedEnv watchdog("BROVIK_TEST_DEADLINES", "receipt-job-watchdog=3000");
  // A parent that waits far longer than the child's watchdog, as one that has gone would.
  auto run = platform::run_child_job(receipt_child(), generous_limits(), Secret(request_text(f.intent(), A::Print)));
  ASSERT_TRUE(run);
  EXPECT_FALSE(run->killed_at_deadline);
  EXPECT_EQ(run->exit.signal, std::optional<int>(SIGKILL));
  EXPECT_NE(f.stand_in().read_log().find("\"hang\""), std::string::npos);
  // The lock went with the child; its row waits to be settled, and the receipt is adopted.
  EXPECT_EQ(f.row_state(), Row::Unsettled);
  const auto resumed = f.run(A::Resume);
  ASSERT_TRUE(resumed && *resumed) << testing::describe(resumed);
  EXPECT_EQ(f.documents(), 1u);
}

TEST(ReceiptChildProcess, AChildWhoseParentHasGoneStillJournalsItsReceipt) {
  ReceiptJobFixture f(Driver::Viki);
  auto started = platform::ChildProcess::start(BROVIK_RETAIL, std::vector<std::string>{"--receipt-job"},
                                               platform::ProcessGroup::Own);
  ASSERT_TRUE(started);
  platform::ChildProcess orphan = std::move(started).value();
  orphan.output().reset();  // nobody will read its reply
  const std::string request = request_text(f.intent(), A::Print);
  ASSERT_EQ(::write(orphan.input().get(), request.data(), request.size()), static_cast<ssize_t>(request.size()));
  orphan.input().reset();
  ASSERT_TRUE(eventually([&] {
    const auto ended = orphan.has_ended();
    return ended && *ended;
  }));
  EXPECT_EQ(orphan.end().code, std::optional<int>(0));  // its reply's failed write ends nothing early
  EXPECT_EQ(f.row_state(), Row::Printed);
  const auto resumed = f.run(A::Resume);
  ASSERT_TRUE(resumed && *resumed);
  EXPECT_EQ((*resumed)->fiscal.document_number, 1u);
  EXPECT_EQ(f.documents(), 1u);
}

class ReceiptSaleCycle : public ::testing::TestWithParam<Driver> {};

TEST_P(ReceiptSaleCycle, PreflightPrintResumeAndAckLeaveOneReceiptAndAClearJournal) {
  ReceiptJobFixture f(GetParam(), ChildLeaks::Checked);
  const auto checked = f.run(A::Preflight);
  ASSERT_TRUE(checked) << testing::describe(checked);
  EXPECT_FALSE(*checked);
  const auto printed = f.run(A::Print);
  ASSERT_TRUE(printed && *printed) << testing::describe(printed);
  const auto resumed = f.run(A::Resume);
  ASSERT_TRUE(resumed && *resumed);
  EXPECT_EQ(**resumed, **printed);
  ASSERT_TRUE(f.run(A::Ack));
  EXPECT_EQ(f.row_state(), Row::None);
  EXPECT_EQ(f.documents(), 1u);
  EXPECT_TRUE(f.journal_intact());
}

// The VikiDriver driver's own code runs with leak checks in the fiscal tests.
INSTANTIATE_TEST_SUITE_P(Drivers, ReceiptSaleCycle, ::testing::Values(Driver::Atol), testing::driver_name);

}  // namespace
}  // namespace brovik::checkout
