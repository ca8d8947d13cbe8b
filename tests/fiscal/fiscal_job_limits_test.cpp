// The fiscal job's limits: the request and reply caps, and the deadlines of a hung register
// (the parent's kill, the child's own budget, its watchdog), through the shipped executable.
#include <gtest/gtest.h>

#include <charconv>
#include <chrono>
#include <fstream>
#include <thread>

#include "fiscal_job_fixture.hpp"
#include "model/json/json.hpp"
#include "model/secret_json.hpp"
#include "platform/child_job.hpp"
#include "platform/child_kinds.hpp"

namespace brovik::fiscal::testing {
namespace {

using Op = FiscalOperation;

// The job's JSON followed by white space up to `size` bytes.
Secret padded_job(const Config& config, std::size_t size) {
  std::string text(json::to_secret_json(FiscalJob{config, Op::Status, Secret(std::string_view("30"))}).view());
  text.resize(size, ' ');
  return Secret(std::move(text));
}

TEST(FiscalJobLimits, ChildTakesARequestOf131072BytesAndNoMore) {
  FiscalJobFixture f(Kind::Atol);
  const platform::ChildCommand child{BROVIK_RETAIL, {"--fiscal-job"}};
  const auto limits = platform::child_job_limits(platform::ChildKind::FiscalJob);

  auto at_cap = platform::run_child_job(child, limits, padded_job(f.config(), 131'072));
  ASSERT_TRUE(at_cap);
  EXPECT_EQ(at_cap->exit.code, 0);
  EXPECT_EQ(at_cap->reply.view(), R"({"state":{"serial":"00106700000001","shift":"Open","pending":false}})");

  auto over = platform::run_child_job(child, limits, padded_job(f.config(), 131'073));
  ASSERT_TRUE(over);
  EXPECT_EQ(over->exit.code, 0);
  EXPECT_EQ(over->reply.view(), R"({"state":null})");
}

// A child of the test's own that answers a valid reply padded to REPLY_BYTES.
class PaddedReplyChild {
 public:
  PaddedReplyChild() {
    std::ofstream(program(), std::ios::trunc) << R"(#!/usr/bin/python3
import os, sys
sys.stdin.buffer.read()
reply = b'{"state":{"serial":"00106700000001","shift":"Open"}}'
sys.stdout.buffer.write(reply.ljust(int(os.environ["REPLY_BYTES"]), b" "))
)";
    std::filesystem::permissions(program(), std::filesystem::perms::owner_all);
  }
  std::filesystem::path program() const { return folder_.path() / "padded_reply.py"; }

 private:
  TempFolder folder_;
};

TEST(FiscalJobLimits, ParentTakesAReplyOf131072BytesAndNoMore) {
  PaddedReplyChild child;
  Config config;
  config.serial = "00106700000001";
  struct Case {
    std::string bytes;
    Op operation;
    std::string outcome;
  };
  const Case cases[] = {
      {"131072", Op::Status, "Open"},
      {"131073", Op::Status, "no valid answer"},
      {"131073", Op::OpenShift, "unknown result, blocked"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    ScopedEnv size("REPLY_BYTES", c.bytes);
    EXPECT_EQ(describe(run_fiscal_job(child.program(), FiscalJob{config, c.operation, Secret()})), c.outcome);
  }
  config.serial = "00106700000002";  // a reply for another register
  ScopedEnv size("REPLY_BYTES", "64");
  EXPECT_EQ(describe(run_fiscal_job(child.program(), FiscalJob{config, Op::CloseShift, Secret()})),
            "unknown result, blocked");
}

// The process number of the driver host that logged its hang.
std::optional<long> hung_host(const StandInFiles& register_files) {
  const std::string log = register_files.read_log();
  const std::size_t hang = log.find(R"("event": "hang")");
  if (hang == std::string::npos) return std::nullopt;
  const std::size_t line = log.rfind('\n', hang);
  const std::size_t pid = log.find(R"("pid": )", line == std::string::npos ? 0 : line);
  long n = 0;
  const char* first = log.data() + pid + 7;
  if (std::from_chars(first, log.data() + log.size(), n).ec != std::errc{}) return std::nullopt;
  return n;
}

// Gone, or a zombie that nobody runs any more.
bool ended(long pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return true;
  const std::size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

// Whether the process ends within five seconds. A process killed with SIGKILL still has to be
// scheduled to run its way out, which on a loaded machine comes some milliseconds after the
// kill; a host that truly outlives its job hangs for an hour.
bool ends_soon(long pid) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!ended(pid)) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(FiscalJobLimits, HungHostEndsWithTheChildKilledAtTheParentsDeadline) {
  FiscalJobFixture f(Kind::Shtrih);
  f.stand_in().set_knobs(R"({"Connect2": {"hang": "before"}})");
  {
    ScopedEnv deadline("BROVIK_TEST_DEADLINES", "fiscal-job=8000");
    EXPECT_EQ(describe(f.run(Op::Status)), "no valid answer");
  }
  const auto host = hung_host(f.stand_in());
  ASSERT_TRUE(host);
  EXPECT_TRUE(ends_soon(*host)) << "the driver host outlived its job";
  // The lock went with the child: the next command does not wait for anything.
  f.stand_in().set_knobs("{}");
  EXPECT_EQ(describe(f.run(Op::Status)), "Open");
}

TEST(FiscalJobLimits, ChildsBudgetEndsAHungHostAndKeepsTheCommandUnconfirmed) {
  FiscalJobFixture f(Kind::Shtrih);
  f.set_shift_open(false);
  f.stand_in().set_knobs(R"({"FNOpenSession": {"hang": "before"}})");
  {
    // The parent keeps its 45 s: the child answers for itself within its budget.
    ScopedEnv budget("BROVIK_TEST_DEADLINES", "fiscal-job-budget=8000");
    EXPECT_EQ(describe(f.run(Op::OpenShift)), "unknown result, blocked");
  }
  const auto host = hung_host(f.stand_in());
  ASSERT_TRUE(host);
  EXPECT_TRUE(ended(*host));
  EXPECT_EQ(f.journaled_command(), Op::OpenShift);
  f.stand_in().set_knobs("{}");
  EXPECT_EQ(describe(f.run(Op::Status)), "Closed, pending");
}

TEST(FiscalJobLimits, ChildsBudgetCutsARequestToAHungRegister) {
  for (const Kind kind : {Kind::Viki, Kind::Evotor}) {
    FiscalJobFixture f(kind);
    SCOPED_TRACE(kind == Kind::Viki ? "Viki" : "Evotor");
    f.stand_in().set_knobs(kind == Kind::Viki ? R"({"/values": {"hang": "before"}})" : R"({"getInfo": {"hang": "before"}})");
    {
      ScopedEnv budget("BROVIK_TEST_DEADLINES", "fiscal-job-budget=1000");
      EXPECT_EQ(describe(f.run(Op::CloseShift)), "no valid answer") << "a status read sent nothing";
    }
    EXPECT_EQ(f.journaled_command(), std::nullopt);
    f.stand_in().set_knobs("{}");
    EXPECT_EQ(describe(f.run(Op::Status)), "Open");
  }
}

TEST(FiscalJobLimits, WatchdogEndsAChildHungInTheDriverLibrary) {
  FiscalJobFixture f(Kind::Atol);
  f.stand_in().set_knobs(R"({"libfptr_report": {"hang": "before"}})");
  {
    ScopedEnv watchdog("BROVIK_TEST_DEADLINES", "fiscal-job-watchdog=5000");
    EXPECT_EQ(describe(f.run(Op::CloseShift)), "unknown result, blocked");
  }
  EXPECT_EQ(f.journaled_command(), Op::CloseShift);
  f.stand_in().set_knobs("{}");
  EXPECT_EQ(describe(f.run(Op::Status)), "Open, pending");
}

}  // namespace
}  // namespace brovik::fiscal::testing
