// The whole road of a cash sale, each step in the process that runs it in the workstation: a
// harness plays the window (tests/checkout/checkout_harness.cpp) and runs the checkout
// worker, which runs the shipped executable's receipt child against a stand-in register.
// Either process is killed at each step of the road; then the harness is started again and
// sends Pay, as the window does when it finds the active checkout after a start. Whatever
// the step, the register makes at most one document and the store at most one sale for the
// operation, a document the register made is a stored sale or a journal row that blocks
// repeats, and both databases stay intact.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <fstream>
#include <iostream>
#include <random>
#include <thread>

#include "base/texts.hpp"
#include "checkout/checkout_fixture.hpp"
#include "fiscal/fiscal_job.hpp"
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

// A Pay with the deadlines (BROVIK_TEST_DEADLINES) its jobs see; none: the workstation's own.
std::string pay(const std::string& intent_file, std::optional<std::string> deadlines) {
  brovik::testing::ScopedEnv env("BROVIK_TEST_DEADLINES", deadlines);
  return run_harness({"pay", intent_file, BROVIK_RETAIL});
}

// The settle time of the Pays that come after it: one second (the job counts in whole seconds)
// and a short pause between its two readings.
const std::string kSettled = "viki-settle=1,viki-settle-recheck=100";

// The intent written where the harness reads it.
std::string intent_file_of(const Intent& in, const brovik::testing::TempFolder& files,
                           std::string_view name = "intent.json") {
  const std::string file = (files.path() / name).string();
  std::ofstream(file, std::ios::binary) << json::to_json(in).value();
  return file;
}

// The Pay of a cashier who typed the fiscal sign and shift number off the receipt the register
// printed last.
std::string pay_typed(CheckoutFixture& f, const std::string& intent_file) {
  const auto paper = f.stand_in().read_state();
  return run_harness({"requisites", intent_file, BROVIK_RETAIL, paper.last_fiscal_sign(),
                      std::to_string(paper.last_shift())});
}

// After a sale completed from typed requisites the till is free: another sale of its own is
// printed and stored, and the shift closes on the register.
struct TillAfterwards {
  std::string next_sale;
  std::string close_shift;
};

TillAfterwards till_afterwards(CheckoutFixture& f, const brovik::testing::TempFolder& files) {
  Intent next = f.intent();
  next.operation_id = "0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f";
  next.created_at += 60;
  const std::string next_file = intent_file_of(next, files, "next.json");
  TillAfterwards after;
  after.next_sale = run_harness({"begin", next_file});
  if (after.next_sale == "begun") after.next_sale = run_harness({"pay", next_file, BROVIK_RETAIL});
  auto closed = fiscal::run_fiscal_job(
      BROVIK_RETAIL, fiscal::FiscalJob{f.intent().config, fiscal::FiscalOperation::CloseShift, Secret()});
  after.close_shift = !closed                                  ? closed.error().text
                      : closed->shift == fiscal::ShiftState::Closed ? "closed"
                                                                    : "not closed";
  return after;
}

// Sleeps until the job's settle rule, counted in whole seconds, holds for the journal row's
// sending time: the clock more than `whole` seconds past it. No row, no wait.
void wait_past_sending(CheckoutFixture& f, std::uint64_t whole) {
  const auto row = f.row();
  if (!row || !row->sent_at) return;
  while (static_cast<std::uint64_t>(std::time(nullptr)) <= *row->sent_at + whole)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

struct Step {
  std::string name;
  std::string fault;          // BROVIK_FAULT_POINT of the first Pay
  std::string first;          // what the first Pay came to
  std::string after_restart;  // what the Pay after the restart came to
  std::string phase;          // the checkout's phase at the end
  std::string knobs = "{}";   // the register's knobs during the first Pay
  std::string after_settle = {};  // what one more Pay after the settle time came to; empty: none
  std::string typed = {};  // what the Pay with the requisites typed from the receipt came to; empty: none
};

std::vector<Step> road(Driver driver) {
  const std::string unknown = "unknown result";
  const std::string cannot = "cannot continue";
  const bool atol = driver == Driver::Atol;
  std::vector<Step> steps;
  if (atol)
    steps.push_back({"receipt child killed in the preflight", "", "no valid answer", "sale", "Complete",
                     R"({"libfptr_query_data":{"crash":"before"}})"});
  const std::vector<Step> first = {
      {"window killed after Paid", at(checkout_phase_moved, 1), "killed", "sale", "Complete"},
      {"window killed after FiscalPending, before the receipt", at(checkout_phase_moved, 2), "killed", "sale",
       "Complete"},
      {"receipt child killed before its journal row", at(sale_before_journal, 1), unknown, "sale", "Complete"},
      // Whether the purchase went out is unknown: the service gets its settle time before the
      // register is read.
      atol ? Step{"receipt child killed with its row written", at(sale_journaled, 1), unknown, "sale", "Complete"}
           : Step{"receipt child killed with its row written", at(sale_journaled, 1), unknown, unknown, "Complete",
                  "{}", "sale"},
      // The purchase's answer came back before the kill: the register is read at once. ATOL
      // tells the receipt's requisites itself; VikiDriver tells only the receipt's number, and
      // the cashier types the rest from the paper.
      atol ? Step{"receipt child killed after the first document command", at(sale_document_command, 1), unknown,
                  unknown, "FiscalPending"}
           : Step{"receipt child killed after the purchase was answered", at(sale_document_command, 1), unknown,
                  "requisites", "Complete", "{}", {}, "sale"},
  };
  steps.insert(steps.end(), first.begin(), first.end());
  if (atol)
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
  if (outcome.rfind("requisites ", 0) == 0) return "requisites";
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
            << ": step | first Pay | Pay after restart | Pay after the settle time | Pay with the typed requisites | "
               "phase | documents | sales | journal row | store, journal | next sale, close shift\n";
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
    std::string settled = "-";
    if (!step.after_settle.empty()) {
      wait_past_sending(f, 1);
      settled = shape(pay(intent_file, kSettled));
    }
    std::string typed = "-";
    if (!step.typed.empty()) typed = shape(pay_typed(f, intent_file));
    const std::string phase = f.phase();
    const std::size_t documents = f.documents();
    const std::int64_t sales = f.sales();
    const Row row = f.row_state();
    const bool store_ok = f.store_intact();
    const bool journal_ok = f.journal_intact();
    TillAfterwards till{"-", "-"};
    if (!step.typed.empty()) till = till_afterwards(f, files);
    std::cout << "  " << step.name << " | " << shape(first) << " | " << shape(after) << " | " << settled << " | "
              << typed << " | " << phase << " | " << documents << " | " << sales << " | " << testing::row_name(row)
              << " | " << (store_ok ? "ok" : "damaged") << ", " << (journal_ok ? "ok" : "damaged") << " | "
              << shape(till.next_sale) << ", " << till.close_shift << "\n";

    EXPECT_EQ(shape(first), step.first);
    EXPECT_EQ(shape(after), step.after_restart);
    EXPECT_EQ(settled, step.after_settle.empty() ? "-" : step.after_settle);
    EXPECT_EQ(typed, step.typed.empty() ? "-" : step.typed);
    if (!step.typed.empty()) {
      EXPECT_EQ(shape(till.next_sale), "sale") << "the till is still held after the typed requisites";
      EXPECT_EQ(till.close_shift, "closed");
    }
    EXPECT_EQ(phase, step.phase);
    EXPECT_LE(documents, 1u) << "a second document for one operation";
    EXPECT_LE(sales, 1) << "a second sale for one operation";
    if (documents == 1) {
      EXPECT_TRUE(sales == 1 || row == Row::Unsettled || row == Row::Unread)
          << "a receipt neither sold nor blocking its repeat";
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

// A VikiDriver service that takes a purchase and may carry it out after the workstation gave up
// on it. The purchase's client gives up after 1 s here (the workstation's 25 s shortened).
const std::string kClientGivesUp = "device-http=1000";

// Waits, with a generous bound, until the service has carried out every purchase it holds.
bool service_caught_up(const brovik::testing::StandInFiles& service) {
  for (auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
       std::chrono::steady_clock::now() < give_up; std::this_thread::sleep_for(std::chrono::milliseconds(50)))
    if (service.logged("\"acts_after\"") == service.logged("\"held_for\"")) return true;
  return false;
}

struct AfterTheRoad {
  std::string phase;
  std::size_t documents = 0;
  std::int64_t sales = 0;
  Row row = Row::None;
  bool store_ok = false, journal_ok = false;
};

AfterTheRoad look(CheckoutFixture& f) {
  return {f.phase(), f.documents(), f.sales(), f.row_state(), f.store_intact(), f.journal_intact()};
}

// What every row must leave, whatever its Pays came to.
void expect_one_document_at_most(const AfterTheRoad& a) {
  EXPECT_LE(a.documents, 1u) << "a second document for one sale";
  EXPECT_LE(a.sales, 1) << "a second sale for one operation";
  if (a.documents == 1) {
    EXPECT_TRUE(a.sales == 1 || a.row == Row::Unsettled || a.row == Row::Unread)
        << "a document neither sold nor behind an unsettled row";
  }
  if (a.sales == 1) {
    EXPECT_EQ(a.documents, 1u) << "a sale stored without its document";
  }
  if (a.phase == "Complete") {
    EXPECT_EQ(a.row, Row::None) << "the journal's row outlived the completed sale";
  }
  EXPECT_TRUE(a.store_ok);
  EXPECT_TRUE(a.journal_ok);
}

TEST(CheckoutRoadLateService, VikiDriverPrintsOnceWhenTheServiceActsAfterTheClientGaveUp) {
  struct Case {
    std::string name;
    std::string knobs;        // the service during the first Pay; prompt again afterwards
    std::string later;        // the deadlines of the Pays after the first
    std::uint64_t settle = 0;  // the settle time those Pays see, in whole seconds
    std::string first, at_once, after_settle;
    std::string typed;  // the Pay with the requisites typed from the printed receipt; "-": none
    std::string phase;
    std::size_t documents = 0, purchases = 0;
    std::int64_t sales = 0;
    Row row = Row::None;
  };
  const std::string unknown = "unknown result";
  const Case cases[] = {
      // The receipt is made while the workstation has given up; after the settle time the
      // register shows it by its number alone, and the cashier completes the sale from the paper.
      {"carries the purchase out 6 s later, after the client's time-out",
       R"({"/documents/purchase":{"act_after":6}})", kClientGivesUp, 1, unknown, unknown, "requisites", "sale",
       "Complete", 1, 1, 1, Row::None},
      {"never carries the purchase out nor answers", R"({"/documents/purchase":{"hang":"before","hang_seconds":20}})",
       kClientGivesUp, 1, unknown, unknown, "sale", "-", "Complete", 1, 2, 1, Row::None},
      {"answers the purchase with a server error", R"({"/documents/purchase":{"status":500}})", kClientGivesUp, 1,
       unknown, "sale", "-", "-", "Complete", 1, 2, 1, Row::None},
      {"carries the purchase out 4 s later; settle time 10 s through the seam",
       R"({"/documents/purchase":{"act_after":4}})", kClientGivesUp + ",viki-settle=10000,viki-settle-recheck=100", 10,
       unknown, unknown, "requisites", "sale", "Complete", 1, 1, 1, Row::None},
  };
  CheckoutFixture f(Driver::Viki);
  brovik::testing::TempFolder files;
  const std::string intent_file = intent_file_of(f.intent(), files);
  std::cout << "\n  VikiDriver, a service that acts late: service | first Pay | Pay at once | Pay after the settle "
               "time | Pay with the typed requisites | phase | documents | purchases received | sales | journal row | "
               "store, journal | next sale, close shift\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f.reset();
    brovik::testing::write_file(f.stand_in().log(), "");
    ASSERT_EQ(run_harness({"begin", intent_file}), "begun");
    f.stand_in().set_knobs(c.knobs);
    const std::string first = shape(pay(intent_file, kClientGivesUp));
    f.stand_in().set_knobs("{}");
    // The workstation's settle time unless the row shortens it; the service may still hold the purchase.
    const bool production = c.later == kClientGivesUp;
    const std::string at_once = shape(pay(intent_file, c.later));
    std::string after_settle = "-";
    if (f.phase() != "Complete") {
      ASSERT_TRUE(service_caught_up(f.stand_in()));
      wait_past_sending(f, c.settle);
      after_settle = shape(pay(intent_file, production ? kClientGivesUp + "," + kSettled : c.later));
    }
    const std::string typed = after_settle == "requisites" ? shape(pay_typed(f, intent_file)) : "-";
    ASSERT_TRUE(service_caught_up(f.stand_in()));
    const AfterTheRoad a = look(f);
    const std::size_t purchases = f.stand_in().logged(R"("path": "/documents/purchase")");
    TillAfterwards till{"-", "-"};
    if (typed != "-") till = till_afterwards(f, files);
    std::cout << "  " << c.name << " | " << first << " | " << at_once << " | " << after_settle << " | " << typed
              << " | " << a.phase << " | " << a.documents << " | " << purchases << " | " << a.sales << " | "
              << testing::row_name(a.row) << " | " << (a.store_ok ? "ok" : "damaged") << ", "
              << (a.journal_ok ? "ok" : "damaged") << " | " << shape(till.next_sale) << ", " << till.close_shift
              << "\n";
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(at_once, c.at_once);
    EXPECT_EQ(after_settle, c.after_settle);
    EXPECT_EQ(typed, c.typed);
    if (typed != "-") {
      EXPECT_EQ(shape(till.next_sale), "sale") << "the till is still held after the typed requisites";
      EXPECT_EQ(till.close_shift, "closed");
    }
    EXPECT_EQ(a.phase, c.phase);
    EXPECT_EQ(a.documents, c.documents);
    EXPECT_EQ(purchases, c.purchases) << "a purchase sent while the service might still act on the first";
    EXPECT_EQ(a.sales, c.sales);
    EXPECT_EQ(a.row, c.row);
    expect_one_document_at_most(a);
  }
}

// The receipt child killed at a moment of its run drawn from a fixed seed (its own watchdog,
// shortened), while the service carries the purchase out late, before or after the client's
// time-out; then, unless the checkout has ended, Pay at once with the service still late, and
// Pay after the settle time with the service prompt again, and when the register showed the
// receipt by its number alone, the Pay with the requisites typed from it. A document the
// workstation did not see through blocks its sale until the cashier types them; none is made
// twice, and none is left without its sale once they are typed.
TEST(CheckoutRoadLateService, ReceiptChildKilledAtRandomMomentsNeverPrintsTwice) {
  constexpr unsigned kSeeds[] = {11, 12, 13, 14, 15, 16};
  CheckoutFixture f(Driver::Viki);
  brovik::testing::TempFolder files;
  const std::string intent_file = intent_file_of(f.intent(), files);
  std::cout << "\n  VikiDriver, receipt child killed at random with a late service: seed | kill after | service "
               "acts after | first Pay | Pay at once | Pay after the settle time | Pay with the typed requisites | "
               "phase | documents | sales | journal row | store, journal\n";
  for (const unsigned seed : kSeeds) {
    // The service answers within the client's time-out in every other row, after it in the
    // rest; the kill falls within the receipt child's run, which the time-out bounds.
    const bool answered_in_time = seed % 2 == 0;
    const std::string delay = answered_in_time ? "0.3" : "2";
    std::mt19937 random(seed);
    const unsigned kill_ms = static_cast<unsigned>(random() % (answered_in_time ? 801 : 1301));
    SCOPED_TRACE("seed " + std::to_string(seed));
    f.reset();
    ASSERT_EQ(run_harness({"begin", intent_file}), "begun");
    f.stand_in().set_knobs(R"({"/documents/purchase":{"act_after":)" + delay + "}}");
    const std::string first =
        shape(pay(intent_file, kClientGivesUp + ",receipt-job-watchdog=" + std::to_string(kill_ms)));
    const std::string at_once = f.phase() == "Complete" ? "-" : shape(pay(intent_file, kClientGivesUp));
    ASSERT_TRUE(service_caught_up(f.stand_in()));
    f.stand_in().set_knobs("{}");
    std::string later = "-";
    if (f.phase() != "Complete") {
      wait_past_sending(f, 1);
      later = shape(pay(intent_file, kClientGivesUp + "," + kSettled));
    }
    std::string typed = "-";
    if (f.row_state() == Row::Unread) typed = shape(pay_typed(f, intent_file));
    ASSERT_TRUE(service_caught_up(f.stand_in()));
    const AfterTheRoad a = look(f);
    std::cout << "  " << seed << " | " << kill_ms << " ms | " << delay << " s | " << first << " | " << at_once << " | "
              << later << " | " << typed << " | " << a.phase << " | " << a.documents << " | " << a.sales << " | "
              << testing::row_name(a.row) << " | " << (a.store_ok ? "ok" : "damaged") << ", "
              << (a.journal_ok ? "ok" : "damaged") << "\n";
    expect_one_document_at_most(a);
    if (typed != "-") {
      EXPECT_EQ(typed, "sale");
      EXPECT_EQ(a.phase, "Complete");
    }
  }
}

}  // namespace
}  // namespace brovik::checkout
