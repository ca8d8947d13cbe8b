// The receipt child's decisions, through the shipped executable against each stand-in
// register: the action, the state of the register's journal row and what the driver does,
// then the reply, the row afterwards and the register's documents. A row without a receipt
// that the next Resume settles by reading the register is the fault table's
// (receipt_fault_test.cpp): that is where such rows come from.
#include <gtest/gtest.h>

#include <iostream>

#include "checkout/receipt_fixture.hpp"
#include "checkout/texts.hpp"
#include "fiscal/texts.hpp"
#include "model/texts.hpp"
#include "platform/test_seams.hpp"

namespace brovik::checkout {
namespace {

using testing::Driver;
using testing::ReceiptJobFixture;
using testing::Row;
using A = ReceiptAction;

const Receipt kPrinted{{"", "9999078900000001", 1, "1", 1}, 1'767'000'000, true};

// The receipt of document 1 on this fixture's register, as a journal row keeps it.
Receipt journaled_receipt(ReceiptJobFixture& f, bool printed) {
  Receipt r = kPrinted;
  r.fiscal.register_serial = f.intent().config.serial;
  r.printed = printed;
  return r;
}

struct Case {
  std::string name;
  void (*setup)(ReceiptJobFixture&);
  ReceiptAction action;
  // The reply: "ok", "receipt N printed|unprinted", or the cashier's text; per driver.
  std::string atol, viki;
  Row row;
  std::size_t made;  // documents the register made during the job
  bool driver_decides = true;  // false: the child refuses by its journal alone, whatever the register
};

class ReceiptChildDecisions : public ::testing::TestWithParam<Driver> {};

TEST_P(ReceiptChildDecisions, ActionRowAndDriverOutcome) {
  ReceiptJobFixture f(GetParam());
  const std::string unknown = "unknown result";
  const std::string connection = "no valid answer";
  const std::string open_shift(text::open_shift_before_payment);
  const auto nothing = [](ReceiptJobFixture&) {};
  const auto shift_closed = [](ReceiptJobFixture& f) { f.stand_in().set_state(R"({"shift":{"open":false}})"); };
  const Case cases[] = {
      {"no row, preflight", nothing, A::Preflight, "ok", "ok", Row::None, 0},
      {"no row, print", nothing, A::Print, "receipt 1 printed", "receipt 1 printed", Row::Printed, 1},
      {"no row, print, shift closed: nothing journaled", shift_closed, A::Print, open_shift, open_shift, Row::None, 0},
      {"no row, print, another register: nothing journaled",
       [](ReceiptJobFixture& f) { f.intent().config.serial = "1"; }, A::Resume, connection, connection, Row::None, 0},
      {"no row, print, paper out", [](ReceiptJobFixture& f) { f.stand_in().set_state(testing::open_shift_state(R"("paper":false)")); },
       A::Print, "receipt 1 unprinted", "receipt 1 unprinted", Row::Unprinted, 1},
      {"no row, ack", nothing, A::Ack, "ok", "ok", Row::None, 0, false},
      {"unprinted receipt, resume with paper back",
       [](ReceiptJobFixture& f) {
         f.stand_in().set_state(testing::open_shift_state(R"("paper":false)"));
         EXPECT_TRUE(f.run(A::Print));
         f.stand_in().set_paper(true);
       },
       A::Resume, "receipt 1 printed", "receipt 1 printed", Row::Printed, 0},
      {"printed receipt, ack",
       [](ReceiptJobFixture& f) { f.put_row(f.row_for(f.intent(), f.fresh_start()), journaled_receipt(f, true)); },
       A::Ack, "ok", "ok", Row::None, 0},
      {"printed receipt, preflight",
       [](ReceiptJobFixture& f) { f.put_row(f.row_for(f.intent(), f.fresh_start()), journaled_receipt(f, true)); },
       A::Preflight, unknown, unknown, Row::Printed, 0, false},
      {"no receipt, a row of an earlier version",
       [](ReceiptJobFixture& f) { f.put_row(f.row_for(f.intent(), std::nullopt)); }, A::Print, unknown, unknown,
       Row::Unsettled, 0, false},
      {"no receipt, ack", [](ReceiptJobFixture& f) { f.put_row(f.row_for(f.intent(), f.fresh_start())); }, A::Ack,
       unknown, unknown, Row::Unsettled, 0, false},
      {"another operation's row",
       [](ReceiptJobFixture& f) {
         Intent other = f.intent();
         other.operation_id = "ffffffffffffffffffffffffffffffff";
         f.put_row(f.row_for(other, f.fresh_start()));
       },
       A::Print, unknown, unknown, Row::Unsettled, 0, false},
      {"this operation's row for another cart",
       [](ReceiptJobFixture& f) {
         Intent changed = f.intent();
         changed.received_minor += 1;
         f.put_row(f.row_for(changed, f.fresh_start()));
       },
       A::Print, unknown, unknown, Row::Unsettled, 0, false},
      {"a shift command unconfirmed",
       [](ReceiptJobFixture& f) {
         auto journal = f.journal();
         ASSERT_TRUE(fiscal::record_device_command(journal, fiscal::FiscalOperation::OpenShift));
       },
       A::Preflight, unknown, unknown, Row::None, 0, false},
  };
  const bool viki = GetParam() == Driver::Viki;
  std::cout << "\n  " << (viki ? "VikiDriver" : "ATOL")
            << " receipt child: action | journal row and register before -> reply | row after | documents made\n";
  for (const Case& c : cases) {
    // What the journal alone decides is shown once, on the ATOL register.
    if (viki && !c.driver_decides) continue;
    SCOPED_TRACE(c.name);
    f.reset();
    const Intent before = f.intent();
    c.setup(f);
    const std::size_t documents_before = f.documents();
    const auto result = f.run(c.action);
    const std::string reply = testing::describe(result);
    const Row row = f.row_state();
    const std::size_t made = f.documents() - documents_before;
    std::cout << "  " << json::to_json(c.action).value() << " | " << c.name << " -> " << reply << " | "
              << testing::row_name(row) << " | " << made << "\n";
    EXPECT_EQ(reply, viki ? c.viki : c.atol);
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(made, c.made);
    f.intent() = before;
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, ReceiptChildDecisions, ::testing::Values(Driver::Atol, Driver::Viki),
                         testing::driver_name);

}  // namespace
}  // namespace brovik::checkout
