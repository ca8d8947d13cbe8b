// The receipt child killed, refused, hung or left without its reply at each step of a print,
// then the next Resume: the register never makes a second document for the operation, a
// receipt it made is adopted, waits for its requisites typed from the paper, or is left blocking
// as an unknown result (never silently lost), and the journal survives every kill intact.
#include <gtest/gtest.h>

#include <iostream>

#include "base/texts.hpp"
#include "checkout/receipt_fixture.hpp"
#include "model/texts.hpp"
#include "platform/test_seams.hpp"

namespace brovik::checkout {
namespace {

using testing::Driver;
using testing::ReceiptJobFixture;
using testing::Row;
using A = ReceiptAction;

// Long enough for a heavily loaded machine to reach the hang (5 s once was not, under a
// sanitizer build sharing its cores); the tests that cross it wait this long.
constexpr std::string_view kShortJobDeadline = "receipt-job=15000";

struct Fault {
  std::string name;
  std::string fault_point;  // BROVIK_FAULT_POINT of the first job
  std::string knobs;        // the register's knobs during the first job
  bool hang = false;        // the first job crosses its (shortened) deadline
  std::string resume;       // what the next Resume gives: "receipt", "requisites" or "unknown"
};

// The n-th pass of a fault point of the sale.
std::string fault_at(std::string_view point, int n) { return std::string(point) + ":" + std::to_string(n); }

using namespace platform::fault_name;

std::vector<Fault> atol_faults() {
  return {
      {"killed before the boundary", fault_at(sale_before_journal, 1), "{}", false, "receipt"},
      {"killed at the boundary, row written", fault_at(sale_journaled, 1), "{}", false, "receipt"},
      {"killed after opening the receipt", fault_at(sale_document_command, 1), "{}", false, "unknown"},
      {"killed after the first line", fault_at(sale_document_command, 2), "{}", false, "unknown"},
      {"killed after the second line", fault_at(sale_document_command, 3), "{}", false, "unknown"},
      {"killed after the payment", fault_at(sale_document_command, 4), "{}", false, "unknown"},
      {"killed after closing the receipt", fault_at(sale_document_command, 5), "{}", false, "receipt"},
      {"killed after the journal update", fault_at(sale_journal_updated, 1), "{}", false, "receipt"},
      {"opening the receipt refused", "", R"({"libfptr_open_receipt":{"fail":-1}})", false, "receipt"},
      {"hung after closing the receipt", "", R"({"libfptr_close_receipt":{"hang":"after","hang_seconds":60}})", true,
       "receipt"},
      {"read-back lost after the receipt was made", "", R"({"libfptr_fn_query_data:4":{"fail":-1}})", false, "receipt"},
  };
}

std::vector<Fault> viki_faults() {
  return {
      {"killed before the boundary", fault_at(sale_before_journal, 1), "{}", false, "receipt"},
      // The purchase may have gone out without an answer: the service gets its settle time
      // before the register is read (the whole road's tables go past it).
      {"killed at the boundary, row written", fault_at(sale_journaled, 1), "{}", false, "unknown"},
      // The answer came back: the register is read at once, and shows the receipt by its number.
      {"killed after the purchase", fault_at(sale_document_command, 1), "{}", false, "requisites"},
      {"purchase refused", "", R"({"/documents/purchase":{"status":500}})", false, "receipt"},
      {"hung after acting", "", R"({"/documents/purchase":{"hang":"after","hang_seconds":60}})", true, "unknown"},
      {"reply dropped after acting", "", R"({"/documents/purchase":{"drop":"after"}})", false, "unknown"},
  };
}

class ReceiptFaults : public ::testing::TestWithParam<Driver> {};

TEST_P(ReceiptFaults, NextResumeNeitherRepeatsNorLosesTheReceipt) {
  const bool atol = GetParam() == Driver::Atol;
  ReceiptJobFixture f(GetParam());
  const std::string unknown(text::register_result_unknown);
  std::cout << "\n  " << (atol ? "ATOL" : "VikiDriver")
            << " faults: fault -> first Print | next Resume | row after | documents | journal\n";
  for (const Fault& fault : atol ? atol_faults() : viki_faults()) {
    SCOPED_TRACE(fault.name);
    f.reset();
    f.stand_in().set_knobs(fault.knobs);
    ReceiptJobResult first = [&] {
      testing::ScopedEnv point("BROVIK_FAULT_POINT",
                               fault.fault_point.empty() ? std::nullopt : std::optional<std::string>(fault.fault_point));
      testing::ScopedEnv deadline("BROVIK_TEST_DEADLINES",
                                  fault.hang ? std::optional<std::string>(kShortJobDeadline) : std::nullopt);
      return f.run(A::Print);
    }();
    if (fault.hang) {
      EXPECT_NE(f.stand_in().read_log().find("hang"), std::string::npos) << "the hang was not reached";
    }
    f.stand_in().set_knobs("{}");
    const ReceiptJobResult resumed = f.run(A::Resume);
    const Row row = f.row_state();
    const std::size_t documents = f.documents();
    const bool intact = f.journal_intact();
    std::cout << "  " << fault.name << " -> " << testing::describe(first) << " | " << testing::describe(resumed)
              << " | " << testing::row_name(row) << " | " << documents << " | " << (intact ? "ok" : "damaged") << "\n";

    // A failed print of a job that may have acted is told as an unknown result.
    EXPECT_FALSE(first);
    if (!first) {
      EXPECT_EQ(first.error().display(), unknown);
    }
    EXPECT_LE(documents, 1u) << "a second document for one operation";
    EXPECT_TRUE(intact);
    if (fault.resume == "receipt") {
      ASSERT_TRUE(resumed) << resumed.error().display();
      ASSERT_TRUE(*resumed);
      EXPECT_EQ((*resumed)->fiscal.document_number, 1u);
      EXPECT_TRUE((*resumed)->printed);
      EXPECT_EQ(row, Row::Printed);
      EXPECT_EQ(documents, 1u);
    } else if (fault.resume == "requisites") {
      EXPECT_EQ(testing::describe(resumed), "requisites 1");
      // The receipt blocks the register until the cashier has typed its requisites.
      EXPECT_EQ(row, Row::Unread);
      EXPECT_EQ(documents, 1u);
    } else {
      ASSERT_FALSE(resumed);
      EXPECT_EQ(resumed.error().display(), unknown);
      // Whatever the register made stays blocked behind its row until a person has looked.
      EXPECT_EQ(row, Row::Unsettled);
    }
    // Never silently lost: a document the register made is in the reply or behind its row.
    if (documents == 1) {
      EXPECT_TRUE((resumed && *resumed) || row != Row::None);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, ReceiptFaults, ::testing::Values(Driver::Atol, Driver::Viki), testing::driver_name);

}  // namespace
}  // namespace brovik::checkout
