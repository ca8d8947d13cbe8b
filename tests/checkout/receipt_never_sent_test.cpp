// A VikiDriver purchase that never left this computer: the service stopped after the register
// was read and the sale's row written, so the purchase's connection is refused. The register got
// nothing, so nothing is waited for: the reply is the connection failure, the row stays without
// a wait, and the next Pay reads the register at once and prints the receipt once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <future>
#include <optional>
#include <variant>

#include "checkout/receipt_fixture.hpp"
#include "platform/test_seams.hpp"

namespace brovik::checkout {
namespace {

using namespace std::chrono_literals;
using testing::Driver;
using testing::ReceiptJobFixture;
using testing::Row;
using A = ReceiptAction;

// The receipt child held at its armed fault point: the test process's one stopped child. None
// once the job has ended without it, or past a bound far beyond any child's start.
std::optional<pid_t> held_receipt_child(const std::future<ReceiptJobResult>& job) {
  const auto bound = std::chrono::steady_clock::now() + 60s;
  while (std::chrono::steady_clock::now() < bound) {
    siginfo_t info{};
    if (::waitid(P_ALL, 0, &info, WSTOPPED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0 &&
        info.si_code == CLD_STOPPED)
      return info.si_pid;
    if (job.wait_for(5ms) == std::future_status::ready) return std::nullopt;
  }
  return std::nullopt;
}

TEST(ReceiptNeverSent, APurchaseRefusedAtItsConnectionIsNotWaitedForAndPrintsOnceAfter) {
  ReceiptJobFixture f(Driver::Viki);
  testing::VikiStandIn& service = f.viki();
  const auto purchases = [&] { return service.logged(R"("path": "/documents/purchase")"); };
  const auto readings = [&] { return service.logged(R"("path": "/values")"); };

  // The workstation's own settle time: a row left to wait would name ten minutes and read nothing.
  std::optional<ReceiptJobResult> first;
  {
    testing::ScopedEnv held("BROVIK_FAULT_POINT", std::string(platform::fault_name::sale_journaled) + ":1:stop");
    std::future<ReceiptJobResult> job = std::async(std::launch::async, [&] { return f.run(A::Print); });
    const std::optional<pid_t> child = held_receipt_child(job);
    ASSERT_TRUE(child) << "the receipt child never stopped at its row";
    const bool stopped = service.stop();
    ASSERT_EQ(::kill(*child, SIGCONT), 0);
    ASSERT_TRUE(stopped) << "the service's port was not held";
    first = job.get();
  }
  ASSERT_TRUE(service.serve_again());
  EXPECT_EQ(purchases(), 0u) << "the purchase reached the service";
  EXPECT_EQ(f.documents(), 0u);

  // Nothing was sent, so the register can do nothing: no moment to wait for, the connection failure.
  ASSERT_FALSE(*first);
  EXPECT_EQ(std::get_if<SignInError::RegisterSettling>(&first->error().kind()), nullptr);
  EXPECT_EQ(testing::describe(*first), "no valid answer");
  // The row stays, with no wait, so that the next job still reads the register before printing.
  const std::optional<fiscal::Record> row = f.row();
  ASSERT_TRUE(row);
  EXPECT_TRUE(row->answered);
  EXPECT_EQ(f.row_state(), Row::Unsettled);

  // With the service back, one reading finds nothing registered, and the print reads before and
  // after its one purchase.
  const std::size_t read_before = readings();
  EXPECT_EQ(testing::describe(f.run(A::Resume)), "receipt 1 printed");
  EXPECT_EQ(readings() - read_before, 3u);
  EXPECT_EQ(purchases(), 1u);
  EXPECT_EQ(f.documents(), 1u);
  EXPECT_EQ(f.row_state(), Row::Printed);
}

}  // namespace
}  // namespace brovik::checkout
