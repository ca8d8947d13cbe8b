// A VikiDriver receipt made without its answer, which the register shows by its number alone:
// the requisites the cashier types from the paper, through the shipped executable's receipt
// child. They complete only the receipt of this operation's row that waits for them, only when
// they pass the checks of any receipt's evidence, and never make the register print or be read.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <iostream>
#include <thread>

#include "checkout/receipt_fixture.hpp"
#include "platform/test_seams.hpp"

namespace brovik::checkout {
namespace {

using testing::Driver;
using testing::ReceiptJobFixture;
using testing::RegisterState;
using testing::Row;
using A = ReceiptAction;

// The purchase answered and the child killed before it kept the receipt; the next Resume reads
// the register at once and finds one document more.
void leave_receipt_unread(ReceiptJobFixture& f, const Intent& in) {
  {
    testing::ScopedEnv fault("BROVIK_FAULT_POINT", std::string(platform::fault_name::sale_document_command) + ":1");
    EXPECT_FALSE(f.run(A::Print, in));
  }
  EXPECT_EQ(testing::describe(f.run(A::Resume, in)), "requisites 1");
}

Intent another_operation(Intent in) {
  in.operation_id = "ffffffffffffffffffffffffffffffff";
  return in;
}

PrintedRequisites from_paper(const RegisterState& paper) { return {paper.last_fiscal_sign(), paper.last_shift()}; }

TEST(ReceiptRequisites, OnlyTheWaitingReceiptTakesThemAndOnlyAsAnyReceiptsEvidence) {
  struct Case {
    std::string name;
    std::function<void(ReceiptJobFixture&)> setup;
    std::function<PrintedRequisites(const RegisterState&)> typed;
    ReceiptAction action;
    std::string reply;  // "receipt N printed", "requisites N" (still waiting) or "unknown result"
    Row row;
  };
  const auto unread = [](ReceiptJobFixture& f) { leave_receipt_unread(f, f.intent()); };
  const auto with_sign = [](std::string sign) {
    return [sign](const RegisterState& paper) { return PrintedRequisites{sign, paper.last_shift()}; };
  };
  const auto with_shift = [](std::uint64_t shift) {
    return [shift](const RegisterState& paper) { return PrintedRequisites{paper.last_fiscal_sign(), shift}; };
  };
  const std::string unknown = "unknown result";
  const std::string waiting = "requisites 1";
  const Case cases[] = {
      {"as printed on the receipt", unread, from_paper, A::Resume, "receipt 1 printed", Row::Printed},
      {"a sign with a letter", unread,
       [](const RegisterState& paper) { return PrintedRequisites{paper.last_fiscal_sign() + "O", paper.last_shift()}; },
       A::Resume, waiting, Row::Unread},
      {"a sign of 33 digits", unread, with_sign(std::string(33, '1')), A::Resume, waiting, Row::Unread},
      {"an empty sign", unread, with_sign(""), A::Resume, waiting, Row::Unread},
      {"shift 0", unread, with_shift(0), A::Resume, waiting, Row::Unread},
      {"shift 4294967296", unread, with_shift(4'294'967'296), A::Resume, waiting, Row::Unread},
      {"with a Print, which never completes a receipt", unread, from_paper, A::Print, unknown, Row::Unread},
      {"with an Ack", unread, from_paper, A::Ack, unknown, Row::Unread},
      {"a row whose register was not read yet (no answer, settle time running)",
       [](ReceiptJobFixture& f) {
         testing::ScopedEnv fault("BROVIK_FAULT_POINT", std::string(platform::fault_name::sale_journaled) + ":1");
         EXPECT_FALSE(f.run(A::Print));
       },
       from_paper, A::Resume, unknown, Row::Unsettled},
      {"a row holding the register's own receipt", [](ReceiptJobFixture& f) { EXPECT_TRUE(f.run(A::Print)); },
       with_sign("1"), A::Resume, unknown, Row::Printed},
      {"no row: nothing is printed", [](ReceiptJobFixture&) {}, with_sign("1"), A::Resume, unknown, Row::None},
      {"another operation's receipt waiting",
       [](ReceiptJobFixture& f) { leave_receipt_unread(f, another_operation(f.intent())); }, from_paper, A::Resume,
       unknown, Row::Unread},
      {"this operation's receipt waiting, for another cart",
       [](ReceiptJobFixture& f) {
         Intent changed = f.intent();
         changed.received_minor += 1;
         leave_receipt_unread(f, changed);
       },
       from_paper, A::Resume, unknown, Row::Unread},
  };
  ReceiptJobFixture f(Driver::Viki);
  std::cout << "\n  typed requisites: case -> reply | row after | documents | register requests during the job\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f.reset();
    c.setup(f);
    const std::optional<fiscal::Record> before = f.row();
    const PrintedRequisites typed = c.typed(f.stand_in().read_state());
    const std::size_t requests = f.stand_in().logged("\"path\"");
    const std::string reply = testing::describe(f.run(c.action, f.intent(), typed));
    const std::size_t sent = f.stand_in().logged("\"path\"") - requests;
    const Row row = f.row_state();
    std::cout << "  " << c.name << " -> " << reply << " | " << testing::row_name(row) << " | " << f.documents()
              << " | " << sent << "\n";
    EXPECT_EQ(reply, c.reply);
    EXPECT_EQ(row, c.row);
    EXPECT_LE(f.documents(), 1u);
    EXPECT_EQ(sent, 0u) << "typed requisites reached the register";
    if (c.row == Row::Printed && c.reply != unknown) {
      // The receipt is the register's document as the journal knew it, with what the paper shows.
      const fiscal::Record after = *f.row();
      const Receipt expected{{f.intent().config.serial, *before->storage_serial, before->unread->document_number,
                              typed.fiscal_sign, typed.shift_number},
                             before->unread->read_at,
                             true};
      EXPECT_EQ(after.result, expected);
    } else {
      EXPECT_EQ(f.row(), before) << "a refused job changed the row";
    }
  }
}

// A purchase whose answer never came: after the settle time the register is read twice, a
// little apart, and only two readings alike settle the row; one that changed between them
// (the service still at work) leaves it for the next Pay.
TEST(ReceiptRequisites, OnlyTwoReadingsAlikeSettleAnUnansweredPurchase) {
  struct Case {
    std::string name;
    std::string second_reading;  // knobs that change the second values query only
    std::string reply;
    Row row;
  };
  const Case cases[] = {
      {"alike", "{}", "requisites 1", Row::Unread},
      {"a document more in the second", R"({"/values":{"skip":1,"set":{"fs_last_doc_num":2}}})", "unknown result",
       Row::Unsettled},
      {"a document open in the second",
       R"({"/values":{"skip":1,"set":{"printer_state":{"current_state":{"shift_opened":true,"shift_more24h":false},)"
       R"("open_document_state":1}}}})",
       "unknown result", Row::Unsettled},
  };
  ReceiptJobFixture f(Driver::Viki);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f.reset();
    testing::write_file(f.stand_in().log(), "");
    // The service prints the purchase and drops the connection before it answers.
    f.stand_in().set_knobs(R"({"/documents/purchase":{"drop":"after"}})");
    EXPECT_FALSE(f.run(A::Print));
    ASSERT_EQ(f.documents(), 1u);
    const auto sent_at = f.row()->sent_at;
    ASSERT_TRUE(sent_at);
    while (static_cast<std::uint64_t>(std::time(nullptr)) <= *sent_at + 1)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    f.stand_in().set_knobs(c.second_reading);
    const std::size_t readings = f.stand_in().logged(R"("path": "/values")");
    testing::ScopedEnv settle("BROVIK_TEST_DEADLINES", "viki-settle=1,viki-settle-recheck=100");
    EXPECT_EQ(testing::describe(f.run(A::Resume)), c.reply);
    EXPECT_EQ(f.row_state(), c.row);
    EXPECT_EQ(f.stand_in().logged(R"("path": "/values")") - readings, 2u);
    EXPECT_EQ(f.stand_in().logged(R"("path": "/documents/purchase")"), 1u) << "a second purchase";
    EXPECT_EQ(f.documents(), 1u);
  }
}

// During the settle time nothing is read, and the reply says from when the register can be:
// the settle time after the purchase went out, in whole seconds rounded up, and strictly past.
// A sending time the clock has gone back past counts from the check itself.
TEST(ReceiptRequisites, DuringTheSettleTimeTheReplySaysFromWhenTheRegisterCanBeRead) {
  struct Case {
    std::string name;
    std::string deadlines;
    std::uint64_t after_sending;  // seconds
    bool sent_in_the_future = false;
  };
  const Case cases[] = {
      {"the workstation's ten minutes", "receipt-job=90000", 601},
      {"five minutes and a half second", "viki-settle=300500", 302},
      {"a sending time ahead of the clock", "viki-settle=300000", 301, true},
  };
  ReceiptJobFixture f(Driver::Viki);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f.reset();
    // The service prints the purchase and drops the connection before it answers.
    f.stand_in().set_knobs(R"({"/documents/purchase":{"drop":"after"}})");
    EXPECT_FALSE(f.run(A::Print));
    f.stand_in().set_knobs("{}");
    if (c.sent_in_the_future) {
      auto journal = f.journal();
      ASSERT_TRUE(fiscal::restamp_device_receipt_sent(journal, f.intent().operation_id, 4'000'000'000));
    }
    const auto sent_at = f.row()->sent_at;
    ASSERT_TRUE(sent_at);
    const std::size_t readings = f.stand_in().logged(R"("path": "/values")");
    testing::ScopedEnv settle("BROVIK_TEST_DEADLINES", c.deadlines);
    const auto before = static_cast<std::uint64_t>(std::time(nullptr));
    const auto result = f.run(A::Resume);
    const auto after = static_cast<std::uint64_t>(std::time(nullptr));
    ASSERT_FALSE(result);
    const auto* settling = std::get_if<SignInError::RegisterSettling>(&result.error().kind());
    ASSERT_NE(settling, nullptr) << result.error().display();
    if (c.sent_in_the_future) {
      EXPECT_GE(settling->readable_from, before + c.after_sending);
      EXPECT_LE(settling->readable_from, after + c.after_sending);
      EXPECT_EQ(f.row()->sent_at, settling->readable_from - c.after_sending) << "the row counts from the check";
    } else {
      EXPECT_EQ(settling->readable_from, *sent_at + c.after_sending);
    }
    EXPECT_EQ(f.stand_in().logged(R"("path": "/values")"), readings) << "the register was read";
    EXPECT_EQ(f.row_state(), Row::Unsettled);
    EXPECT_EQ(f.documents(), 1u);
  }
}

// The first unknown result of a purchase that got no answer says at once from when the register
// can be read: the moment the next check names, to the second, both counted from the sending time
// the journal keeps. A purchase that was answered waits for nothing, and its unknown result names
// no moment: the next check reads the register at once.
TEST(ReceiptRequisites, TheFirstUnknownResultNamesTheMomentTheCheckNames) {
  struct Case {
    std::string name;
    std::string knobs;                             // the service during the print
    std::string deadlines;                         // of the print and the check
    std::optional<std::uint64_t> after_sending;   // the moment named, in seconds; none: no moment
  };
  const Case cases[] = {
      {"printed, then the connection dropped; the workstation's ten minutes",
       R"({"/documents/purchase":{"drop":"after"}})", "receipt-job=90000", 601},
      {"printed, then the connection dropped; five minutes and a half second",
       R"({"/documents/purchase":{"drop":"after"}})", "viki-settle=300500", 302},
      {"the connection dropped before printing", R"({"/documents/purchase":{"drop":"before"}})",
       "receipt-job=90000", 601},
      {"no answer within the client's time-out", R"({"/documents/purchase":{"hang":"before","hang_seconds":5}})",
       "device-http=1000", 601},
      {"answered with a server error", R"({"/documents/purchase":{"status":500}})", "receipt-job=90000",
       std::nullopt},
  };
  const auto moment_of = [](const ReceiptJobResult& result) -> std::optional<std::uint64_t> {
    const auto* settling = result ? nullptr : std::get_if<SignInError::RegisterSettling>(&result.error().kind());
    if (settling == nullptr) return std::nullopt;
    return settling->readable_from;
  };
  ReceiptJobFixture f(Driver::Viki);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f.reset();
    testing::ScopedEnv settle("BROVIK_TEST_DEADLINES", c.deadlines);
    f.stand_in().set_knobs(c.knobs);
    const auto first = f.run(A::Print);
    f.stand_in().set_knobs("{}");
    EXPECT_EQ(testing::describe(first), "unknown result");
    const auto row = f.row();
    ASSERT_TRUE(row && row->sent_at);
    if (!c.after_sending) {
      EXPECT_EQ(moment_of(first), std::nullopt);
      EXPECT_TRUE(row->answered);
      continue;
    }
    EXPECT_EQ(moment_of(first), *row->sent_at + *c.after_sending);
    const std::size_t readings = f.stand_in().logged(R"("path": "/values")");
    const auto check = f.run(A::Resume);
    EXPECT_EQ(testing::describe(check), "unknown result");
    EXPECT_EQ(moment_of(check), moment_of(first)) << "the check names another moment";
    EXPECT_EQ(f.stand_in().logged(R"("path": "/values")"), readings) << "the register was read";
    EXPECT_EQ(f.row(), row) << "the check changed the row";
  }
}

}  // namespace
}  // namespace brovik::checkout
