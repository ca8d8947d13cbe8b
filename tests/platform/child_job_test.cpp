#include "platform/child_job.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "platform/stand_in.hpp"

namespace brovik::platform {
namespace {

using namespace std::chrono_literals;
using testing::ends_soon;
using testing::first_line_pid;
using testing::quick_limits;
using testing::reaped;
using testing::stand_in;

// Long enough never to be reached by a child that ends by itself.
constexpr auto kNever = 60s;

TEST(ChildJob, AReplyThatFillsTheCapIsCleanAndOneByteMoreIsOverIt) {
  struct Case {
    std::size_t written, cap;
    bool over;
  };
  constexpr Case kCases[] = {
      {0, 1000, false},
      {1000, 1000, false},
      {1001, 1000, true},
      {131'072, 131'072, false},  // more than a pipe holds at once
      {131'073, 131'072, true},
      {8'389'632, 8'389'632, false},
      {8'389'633, 8'389'632, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.written) + " of " + std::to_string(c.cap));
    auto run = run_child_job(stand_in({"write", std::to_string(c.written)}), quick_limits(kNever, c.cap), Secret());
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->reply.size(), c.written);
    EXPECT_EQ(run->over_cap, c.over);
    EXPECT_EQ(run->clean(), !c.over);
    EXPECT_EQ(run->exit.code, 0);
  }
}

TEST(ChildJob, AChildWritingForeverIsCutOffAfterCapPlusOneBytes) {
  auto run = run_child_job(stand_in({"flood"}), quick_limits(kNever, 4096), Secret());
  ASSERT_TRUE(run.has_value());
  EXPECT_EQ(run->reply.size(), 4097u);
  EXPECT_TRUE(run->over_cap);
  EXPECT_FALSE(run->killed_at_deadline);  // its writes failed once the pipe was closed
  EXPECT_FALSE(run->clean());
}

// The deadlines below leave a slow start time to write the process number first.
TEST(ChildJob, AHangingChildIsKilledAtTheDeadlineAndReaped) {
  auto run = run_child_job(stand_in({"hang"}), quick_limits(3s, 1000), Secret());
  ASSERT_TRUE(run.has_value());
  EXPECT_TRUE(run->killed_at_deadline);
  EXPECT_EQ(run->exit.signal, SIGKILL);
  EXPECT_FALSE(run->clean());
  const pid_t pid = first_line_pid(run->reply.view());
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(reaped(pid));
}

TEST(ChildJob, TheChildGetsTheWholeRequestAndThenTheEndOfItsInput) {
  // It reads to the end of its input before it answers, so the answer proves the close.
  const std::string request(12'582'912, 'r');
  auto run = run_child_job(stand_in({"request", "12582912"}), quick_limits(kNever, 1000), Secret(request));
  ASSERT_TRUE(run.has_value());
  EXPECT_TRUE(run->clean());
  EXPECT_EQ(run->reply.view(), "ok 12582912");

  auto echo = run_child_job(stand_in({"echo"}), quick_limits(kNever, 1000), Secret(std::string_view("{\"a\":1}")));
  ASSERT_TRUE(echo.has_value());
  EXPECT_TRUE(echo->clean());
  EXPECT_EQ(echo->reply.view(), "{\"a\":1}");
}

TEST(ChildJob, ExitCodesAndSignalsAreReported) {
  struct Case {
    std::vector<std::string> args;
    std::optional<int> code, signal;
    bool clean;
  };
  const Case kCases[] = {
      {{"exit", "0"}, 0, std::nullopt, true},
      {{"exit", "7"}, 7, std::nullopt, false},
      {{"abort"}, std::nullopt, SIGABRT, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.args[0]);
    auto run = run_child_job(stand_in(c.args), quick_limits(kNever, 1000), Secret());
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->exit.code, c.code);
    EXPECT_EQ(run->exit.signal, c.signal);
    EXPECT_FALSE(run->killed_at_deadline);
    EXPECT_EQ(run->clean(), c.clean);
  }
}

TEST(ChildJob, AProgramThatCannotBeStartedIsAStartFailure) {
  auto run = run_child_job({"/nonexistent/brovik-child", {}}, quick_limits(kNever, 1000), Secret());
  ASSERT_FALSE(run.has_value());
  EXPECT_EQ(run.error().step, ChildJobStep::Start);
  EXPECT_EQ(run.error().os_error, ENOENT);
}

TEST(ChildJob, ARequestTheChildDoesNotTakeIsAWriteFailure) {
  const std::string request(1 << 20, 'r');  // more than a pipe holds
  struct Case {
    std::string mode;
    std::chrono::milliseconds deadline;
    int error;
  };
  const Case kCases[] = {
      {"exit", kNever, EPIPE},      // gone: the write fails instead of killing us with SIGPIPE
      {"hang", 300ms, ETIMEDOUT},  // never reads: the write is bounded by the deadline
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.mode);
    auto run = run_child_job(stand_in({c.mode, "0"}), quick_limits(c.deadline, 1000), Secret(request));
    ASSERT_FALSE(run.has_value());
    EXPECT_EQ(run.error().step, ChildJobStep::WriteRequest);
    EXPECT_EQ(run.error().os_error, c.error);
  }
}

TEST(ChildJob, AHelperLeftBehindEndsWithTheChildAndDoesNotHoldTheCaller) {
  // The helper keeps the reply pipe open; the call still returns once the child has ended.
  auto run = run_child_job(stand_in({"helper-left"}), quick_limits(kNever, 1000), Secret());
  ASSERT_TRUE(run.has_value());
  EXPECT_TRUE(run->clean());
  const pid_t helper = first_line_pid(run->reply.view());
  ASSERT_GT(helper, 0);
  EXPECT_TRUE(ends_soon(helper));
}

TEST(ChildJob, TheDeadlineKillsTheChildsHelpersToo) {
  auto run = run_child_job(stand_in({"helper-hang"}), quick_limits(5s, 1000), Secret());
  ASSERT_TRUE(run.has_value());
  EXPECT_TRUE(run->killed_at_deadline);
  const pid_t helper = first_line_pid(run->reply.view());
  ASSERT_GT(helper, 0);
  EXPECT_TRUE(ends_soon(helper));
}

// The fiscal job and the Shtrih-M host it starts: the host stays in the job's group, so a
// job that dies without ending its host still takes the host with it.
TEST(ChildJob, AHelperStartedInTheJobsGroupDiesWithTheJob) {
  auto run = run_child_job(stand_in({"nested-killed"}), quick_limits(kNever, 1000), Secret());
  ASSERT_TRUE(run.has_value());
  EXPECT_EQ(run->exit.signal, SIGKILL);
  const pid_t helper = first_line_pid(run->reply.view());
  ASSERT_GT(helper, 0);
  EXPECT_TRUE(ends_soon(helper));
}

TEST(ChildJob, LineModeKeepsTheInputOpenUntilTheChildHasEnded) {
  struct Case {
    ChildInput input;
    int code;
  };
  constexpr Case kCases[] = {
      {ChildInput::KeepOpenUntilEnd, 0},
      {ChildInput::CloseAfterRequest, 1},  // the child sees its input close
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.input));
    ChildJobLimits limits = quick_limits(kNever, 8192);
    limits.input = c.input;
    limits.reply_bytes = Bytes::Secret;
    auto run = run_child_job(stand_in({"line-watch"}), limits, Secret(std::string_view("0123abcd\n")));
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->reply.view(), "0123abcd\n");
    EXPECT_EQ(run->exit.code, c.code);
  }
}

}  // namespace
}  // namespace brovik::platform
