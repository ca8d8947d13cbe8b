/*
 * Tests the per-kind table of child settings. Each ChildKind maps to a command-line switch, a
 * request cap and ChildJobLimits. Two environment variables let tests shorten deadlines. ScopedEnv
 * sets or clears a variable for one scope, so a test that needs the built-in values clears both
 * first.
 */
#include "platform/child_kinds.hpp"

#include <gtest/gtest.h>

#include "support/temp_folder.hpp"

namespace brovik::platform {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

// Only the last row has no switch, a zero request cap and the caller's process group. Only the row
// with secret replies keeps its input open until the child ends.
TEST(ChildKinds, EachKindRunsWithItsOwnLimits) {
  testing::ScopedEnv no_scale("BROVIK_TEST_DEADLINE_SCALE", std::nullopt);
  testing::ScopedEnv no_list("BROVIK_TEST_DEADLINES", std::nullopt);
  struct Case {
    ChildKind kind;
    std::string_view mode_switch;
    milliseconds deadline, poll;
    std::size_t reply_cap, request_cap;
    Bytes reply;
    ChildInput input;
    ProcessGroup group;
  };
  constexpr auto Close = ChildInput::CloseAfterRequest;
  const Case kCases[] = {
      {ChildKind::ReceiptJob, "--receipt-job", 90s, 25ms, 131'072, 266'240, Bytes::Plain, Close, ProcessGroup::Own},
      {ChildKind::FiscalJob, "--fiscal-job", 45s, 30ms, 131'072, 131'072, Bytes::Plain, Close, ProcessGroup::Own},
      {ChildKind::PrinterJob, "--printer-job", 30s, 50ms, 65'536, 12'582'912, Bytes::Plain, Close, ProcessGroup::Own},
      {ChildKind::RenderLabel, "--render-label", 40s, 50ms, 8'389'632, 262'144, Bytes::Plain, Close,
       ProcessGroup::Own},
      {ChildKind::YandexAuth, "--yandex-auth", 300s, 100ms, 8'192, 8'192, Bytes::Secret, ChildInput::KeepOpenUntilEnd,
       ProcessGroup::Own},
      {ChildKind::ShtrihDriver, "", 35s, 25ms, 131'072, 0, Bytes::Plain, Close, ProcessGroup::Callers},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.mode_switch);
    EXPECT_EQ(child_mode_switch(c.kind), c.mode_switch);
    EXPECT_EQ(child_request_cap(c.kind), c.request_cap);
    const ChildJobLimits limits = child_job_limits(c.kind);
    EXPECT_EQ(limits.deadline, c.deadline);
    EXPECT_EQ(limits.poll, c.poll);
    EXPECT_EQ(limits.reply_cap, c.reply_cap);
    EXPECT_EQ(limits.reply_bytes, c.reply);
    EXPECT_EQ(limits.input, c.input);
    EXPECT_EQ(limits.group, c.group);
  }
}

TEST(ChildKinds, ATestShortensAKindsDeadlineThroughTheEnvironment) {
  // A named entry in BROVIK_TEST_DEADLINES wins over the scale, which multiplies the other kinds'
  // deadlines; for example, 45s times 0.01 is 450ms.
  testing::ScopedEnv list("BROVIK_TEST_DEADLINES", "receipt-job=1500");
  testing::ScopedEnv scale("BROVIK_TEST_DEADLINE_SCALE", "0.01");
  EXPECT_EQ(child_job_limits(ChildKind::ReceiptJob).deadline, 1500ms);
  EXPECT_EQ(child_job_limits(ChildKind::FiscalJob).deadline, 450ms);
  EXPECT_EQ(child_job_limits(ChildKind::ReceiptJob).poll, 25ms);  // polls stay as they are
}

// Only the receipt and fiscal kinds get a watchdog, set past their parents' deadlines: 95s against
// 90s and 47s against 45s. The fiscal budget of 40s ends before the 45s deadline.
TEST(ChildKinds, OnlyTheRegisterChildrenEndThemselvesAfterTheirParentsDeadline) {
  testing::ScopedEnv no_scale("BROVIK_TEST_DEADLINE_SCALE", std::nullopt);
  testing::ScopedEnv no_list("BROVIK_TEST_DEADLINES", std::nullopt);
  EXPECT_EQ(child_watchdog(ChildKind::ReceiptJob), std::optional<milliseconds>(95s));
  EXPECT_EQ(child_watchdog(ChildKind::FiscalJob), std::optional<milliseconds>(47s));
  for (const ChildKind kind : {ChildKind::PrinterJob, ChildKind::RenderLabel, ChildKind::YandexAuth,
                               ChildKind::ShtrihDriver})
    EXPECT_EQ(child_watchdog(kind), std::nullopt);
  // The fiscal child's own work is over before its parent gives up on it.
  EXPECT_EQ(fiscal_job_budget(), 40s);
  EXPECT_LT(fiscal_job_budget(), child_job_limits(ChildKind::FiscalJob).deadline);
  // The same list overrides the watchdog and the budget by their own names, while the receipt
  // deadline stays at 90s.
  testing::ScopedEnv list("BROVIK_TEST_DEADLINES", "receipt-job-watchdog=2000,fiscal-job-budget=900");
  EXPECT_EQ(child_watchdog(ChildKind::ReceiptJob), std::optional<milliseconds>(2000ms));
  EXPECT_EQ(child_job_limits(ChildKind::ReceiptJob).deadline, 90s);
  EXPECT_EQ(fiscal_job_budget(), 900ms);
}

// The host path from the environment is used only when it is absolute; an unset or relative value
// falls back to the built-in default.
TEST(ChildKinds, ShtrihDriverHostIsTheBuiltInPathUnlessTheTestsNameAnAbsoluteOne) {
  {
    testing::ScopedEnv unset("BROVIK_SHTRIH_HOST", std::nullopt);
    EXPECT_EQ(shtrih_driver_host().program, std::filesystem::path(BROVIK_SHTRIH_HOST_DEFAULT));
    EXPECT_TRUE(shtrih_driver_host().args.empty());
  }
  {
    testing::ScopedEnv relative("BROVIK_SHTRIH_HOST", "host.py");
    EXPECT_EQ(shtrih_driver_host().program, std::filesystem::path(BROVIK_SHTRIH_HOST_DEFAULT));
  }
  testing::ScopedEnv absolute("BROVIK_SHTRIH_HOST", "/tmp/host.py");
  EXPECT_EQ(shtrih_driver_host().program, std::filesystem::path("/tmp/host.py"));
}

// A job child runs this same program, found through /proc/self/exe, with only its mode switch as
// argument.
TEST(ChildKinds, AJobChildIsTheProgramItselfWithItsSwitch) {
  const auto command = own_child_command(ChildKind::FiscalJob);
  ASSERT_TRUE(command.has_value());
  EXPECT_EQ(command->program, std::filesystem::read_symlink("/proc/self/exe"));
  EXPECT_EQ(command->args, std::vector<std::string>{"--fiscal-job"});
}

}  // namespace
}  // namespace brovik::platform
