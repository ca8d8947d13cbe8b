// The whole road of a cash sale, each step in the process that runs it in the workstation: a
// harness plays the window (tests/checkout/checkout_harness.cpp) and runs the checkout
// worker, which runs the shipped executable's receipt child against a stand-in register.
// Either process is killed at each step of the road; then the harness is started again and
// sends Pay, as the window does when it finds the active checkout after a start. Whatever
// the step, the register makes at most one document and the store at most one sale for the
// operation, a document the register made is a stored sale or a journal row that blocks
// repeats, and both databases stay intact.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iostream>

#include "checkout/checkout_fixture.hpp"
#include "model/json/json.hpp"
#include "platform/child_job.hpp"
#include "platform/test_seams.hpp"

namespace brovik::checkout {
namespace {

using testing::CheckoutFixture;
using testing::Driver;
using testing::Row;
using namespace platform::fault_name;

// What one start of the harness came to: killed, or the line it printed.
std::string run_harness(const std::vector<std::string>& args) {
  const platform::ChildCommand command{BROVIK_CHECKOUT_HARNESS, args};
  platform::ChildJobLimits limits;
  limits.deadline = std::chrono::seconds(300);
  limits.poll = std::chrono::milliseconds(10);
  limits.reply_cap = 4096;
  auto ran = platform::run_child_job(command, limits, Secret());
  if (!ran) return "not started";
  if (ran->exit.signal == SIGKILL) return "killed";
  std::string line(ran->reply.view());
  while (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

std::string at(std::string_view point, int n) { return std::string(point) + ":" + std::to_string(n); }

struct Step {
  std::string name;
  std::string fault;          // BROVIK_FAULT_POINT of the first Pay
  std::string first;          // what the first Pay came to
  std::string after_restart;  // what the Pay after the restart came to
  std::string phase;          // the checkout's phase at the end
  std::string knobs = "{}";   // the register's knobs during the first Pay
};

std::vector<Step> road(Driver driver) {
  const std::string unknown = "unknown result";
  const std::string cannot = "cannot continue";
  std::vector<Step> steps;
  if (driver == Driver::Atol)
    steps.push_back({"receipt child killed in the preflight", "", "no valid answer", "sale", "Complete",
                     R"({"libfptr_query_data":{"crash":"before"}})"});
  const std::vector<Step> first = {
      {"window killed after Paid", at(checkout_phase_moved, 1), "killed", "sale", "Complete"},
      {"window killed after FiscalPending, before the receipt", at(checkout_phase_moved, 2), "killed", "sale",
       "Complete"},
      {"receipt child killed before its journal row", at(sale_before_journal, 1), unknown, "sale", "Complete"},
      {"receipt child killed with its row written", at(sale_journaled, 1), unknown, "sale", "Complete"},
      {"receipt child killed after the first document command", at(sale_document_command, 1), unknown, unknown,
       "FiscalPending"},
  };
  steps.insert(steps.end(), first.begin(), first.end());
  if (driver == Driver::Atol)
    steps.push_back({"receipt child killed after closing the receipt", at(sale_document_command, 5), unknown, "sale",
                     "Complete"});
  const std::vector<Step> rest = {
      {"receipt child killed with the receipt journaled", at(sale_journal_updated, 1), unknown, "sale", "Complete"},
      {"window killed with the receipt back, the sale not stored", at(checkout_receipt_received, 1), "killed", "sale",
       "Complete"},
      {"window killed between storing the sale and Ack", at(checkout_sale_recorded, 1), "killed", "sale", "Complete"},
      {"window killed between Ack and Complete", at(checkout_acknowledged, 1), "killed", "sale", "Complete"},
      // The window finds no active checkout after such a start and sends nothing; a Pay anyway is refused.
      {"window killed after Complete", at(checkout_phase_moved, 3), "killed", cannot, "Complete"},
  };
  steps.insert(steps.end(), rest.begin(), rest.end());
  return steps;
}

// The outcome with the sale's number left out and the long texts named.
std::string shape(const std::string& outcome) {
  if (outcome.rfind("sale ", 0) == 0) return "sale";
  if (outcome == "failed " + std::string(text::register_result_unknown)) return "unknown result";
  if (outcome == "failed " + std::string(text::sale_check_failed)) return "cannot continue";
  if (outcome == "failed " + std::string(text::register_no_valid_answer)) return "no valid answer";
  return outcome;
}

class CheckoutRoad : public ::testing::TestWithParam<Driver> {};

TEST_P(CheckoutRoad, NoStepLosesTheSaleOrPrintsItTwice) {
  CheckoutFixture f(GetParam());
  brovik::testing::TempFolder files;
  const std::string intent_file = (files.path() / "intent.json").string();
  {
    std::ofstream out(intent_file, std::ios::binary);
    out << json::to_json(f.intent()).value();
  }
  std::cout << "\n  " << (GetParam() == Driver::Atol ? "ATOL" : "VikiDriver")
            << ": step | first Pay | Pay after restart | phase | documents | sales | journal row | store, journal\n";
  for (const Step& step : road(GetParam())) {
    SCOPED_TRACE(step.name);
    f.reset();
    ASSERT_EQ(run_harness({"begin", intent_file}), "begun");
    f.stand_in().set_knobs(step.knobs);
    const std::string first = [&] {
      brovik::testing::ScopedEnv fault(
          "BROVIK_FAULT_POINT", step.fault.empty() ? std::nullopt : std::optional<std::string>(step.fault));
      return run_harness({"pay", intent_file, BROVIK_RETAIL});
    }();
    if (step.knobs != "{}") {
      EXPECT_NE(f.stand_in().read_log().find("crash"), std::string::npos) << "the register never crashed its caller";
    }
    f.stand_in().set_knobs("{}");
    const std::string after = run_harness({"pay", intent_file, BROVIK_RETAIL});
    const std::string phase = f.phase();
    const std::size_t documents = f.documents();
    const std::int64_t sales = f.sales();
    const Row row = f.row_state();
    const bool store_ok = f.store_intact();
    const bool journal_ok = f.journal_intact();
    std::cout << "  " << step.name << " | " << shape(first) << " | " << shape(after) << " | " << phase << " | "
              << documents << " | " << sales << " | " << testing::row_name(row) << " | "
              << (store_ok ? "ok" : "damaged") << ", " << (journal_ok ? "ok" : "damaged") << "\n";

    EXPECT_EQ(shape(first), step.first);
    EXPECT_EQ(shape(after), step.after_restart);
    EXPECT_EQ(phase, step.phase);
    EXPECT_LE(documents, 1u) << "a second document for one operation";
    EXPECT_LE(sales, 1) << "a second sale for one operation";
    if (documents == 1) {
      EXPECT_TRUE(sales == 1 || row == Row::Unsettled) << "a receipt neither sold nor blocking its repeat";
    }
    if (step.phase == "Complete") {
      EXPECT_EQ(documents, 1u);
      EXPECT_EQ(sales, 1);
      EXPECT_EQ(row, Row::None) << "the journal's row outlived the completed sale";
    } else {
      EXPECT_EQ(sales, 0);
      EXPECT_EQ(row, Row::Unsettled);
    }
    EXPECT_TRUE(store_ok);
    EXPECT_TRUE(journal_ok);
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, CheckoutRoad, ::testing::Values(Driver::Atol, Driver::Viki), testing::driver_name);

}  // namespace
}  // namespace brovik::checkout
