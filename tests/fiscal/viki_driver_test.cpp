// The VikiDriver driver against the stand-in service on a loopback port.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "base/texts.hpp"
#include "fiscal/texts.hpp"
#include "model/json/json.hpp"
#include "fiscal/viki/viki_driver.hpp"
#include "model/texts.hpp"
#include "support/sale_intents.hpp"

namespace brovik::fiscal {
namespace {

using checkout::Receipt;
using testing::open_shift_state;
using testing::VikiStandIn;

constexpr std::string_view kFnSerial = "9999078900000001";

class VikiDriverTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(service_.port(), 0) << "the stand-in did not start"; }

  // Takes the purchase count before the sale so the journal callback can check that no purchase
  // has reached the service when the boundary is called; the row must be journaled before the
  // document exists. Returning an empty Result lets the sale go on.
  SaleRequest print_request() {
    const std::size_t purchases = service_.logged("/documents/purchase");
    return SaleRequest{SaleMode::Print, nullptr,
                       [this, purchases](const DocumentStart& start) -> Result<void, std::string> {
                         starts_.push_back(start);
                         EXPECT_EQ(service_.logged("/documents/purchase"), purchases)
                             << "a document before the boundary";
                         return {};
                       },
                       {}};
  }
  SaleResult print(const Intent& in) { return viki_sale(in, print_request()); }
  // Check mode gets no receipt and no callbacks, so any case that reached the journal boundary in
  // Check mode would have nothing to call.
  SaleResult check(const Intent& in) { return viki_sale(in, SaleRequest{SaleMode::Check, nullptr, {}, {}}); }

  // service_ is declared before intent_ on purpose: members are initialized in declaration order,
  // and intent_ reads service_.port().
  VikiStandIn service_;
  Intent intent_ = testing::viki_intent(service_.port());
  std::vector<DocumentStart> starts_;
};

TEST_F(VikiDriverTest, ARepliesFormAndStatusAreChecked) {
  struct Case {
    std::string name, knobs;
    // An empty text is the expected success; every other text is the exact error the check must
    // return.
    std::string_view text;  // empty: the check passes
  };
  const std::string ok = "";
  // The error field must be present and exactly the integer 0: 1, 0.0 and the text "0" are all
  // refused. The body cap is 131072 bytes inclusive: one byte more is refused whether it is sent
  // or only declared as the length.
  const Case cases[] = {
      {"plain", "{}", ok},
      {"error missing", R"({"/values":{"unset":["error"]}})", text::register_no_valid_answer},
      {"error 1", R"({"/values":{"error":1}})", text::register_no_valid_answer},
      {"error 0.0", R"({"/values":{"error":0.0}})", text::register_no_valid_answer},
      {"error \"0\"", R"({"/values":{"error":"0"}})", text::register_no_valid_answer},
      {"not JSON", R"({"/values":{"body":"<html>"}})", text::unsupported_format},
      {"no plant number", R"({"/values":{"unset":["plant_number"]}})", text::register_no_valid_answer},
      {"another register", R"({"/values":{"set":{"plant_number":"1"}}})", text::register_serial_mismatch},
      {"a redirect", R"({"/values":{"status":302,"headers":{"Location":"http://127.0.0.1:9/"}}})",
       text::register_no_valid_answer},
      {"a server error", R"({"/values":{"status":500}})", text::register_no_valid_answer},
      {"exactly 131072 bytes", R"({"/values":{"body_bytes":131072}})", ok},
      {"131073 bytes", R"({"/values":{"body_bytes":131073}})", text::register_no_valid_answer},
      {"131073 bytes declared", R"({"/values":{"declared_length":131073}})", text::register_no_valid_answer},
      {"connection dropped", R"({"/values":{"drop":"before"}})", text::register_no_valid_answer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case's knobs replace the previous ones, so the cases do not add up.
    service_.set_knobs(c.knobs);
    auto checked = check(intent_);
    if (c.text.empty()) {
      EXPECT_TRUE(checked) << checked.error();
    } else {
      // ASSERT rather than EXPECT, so a success never goes on to read error().
      ASSERT_FALSE(checked);
      EXPECT_EQ(checked.error(), c.text);
    }
  }
  // The log is searched for the redirect target as a quoted string; zero hits means no request was
  // ever made to the Location.
  EXPECT_EQ(service_.logged("\"http://127.0.0.1:9/\""), 0u);  // the redirect is not followed
}

TEST_F(VikiDriverTest, TheShiftStateReadsFromBothFlags) {
  struct Case {
    std::string current_state;
    ShiftState state;
  };
  // Both flags must be present booleans. Open with more24h gives Expired. Closed with more24h
  // contradicts itself and gives Unknown, as does a missing flag, a number in place of a boolean
  // or an array in place of the object.
  const Case cases[] = {
      {R"({"shift_opened":true,"shift_more24h":false})", ShiftState::Open},
      {R"({"shift_opened":true,"shift_more24h":true})", ShiftState::Expired},
      {R"({"shift_opened":false,"shift_more24h":false})", ShiftState::Closed},
      {R"({"shift_opened":false,"shift_more24h":true})", ShiftState::Unknown},
      {R"({"shift_opened":true})", ShiftState::Unknown},
      {R"({"shift_opened":1,"shift_more24h":false})", ShiftState::Unknown},
      {R"([])", ShiftState::Unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current_state);
    // The reply is a minimal status with current_state spliced in. The ASSERT below passes for
    // every case, so an Unknown shift does not make the parse itself fail.
    const auto reply = json::from_json_text<json::JsonValue>(
        R"({"error":0,"plant_number":"0491000000001","printer_state":{"current_state":)" + c.current_state + "}}");
    auto state = parse_viki_status(reply.value(), VikiStandIn::serial());
    ASSERT_TRUE(state);
    EXPECT_EQ(state->shift, c.state);
  }
  // End to end: a reading without shift_more24h gives an Unknown shift, and the check reports it
  // with the same open-shift text a closed shift gets.
  service_.set_knobs(R"({"/values":{"set":{"printer_state":{"current_state":{"shift_opened":true}}}}})");
  EXPECT_EQ(check(intent_).error(), text::viki_open_shift);
}

TEST_F(VikiDriverTest, ThePurchaseBodyIsWrittenWithItsKeysInOrder) {
  Intent in = intent_;
  // One line, quantity 1, priced at 12345 minor units; the expected body below shows it as 123.45.
  in.draft.lines = {{testing::sellable_product(10, "Футболка \"Б\"", 12345), 1}};
  in.total_minor = 12345;
  // At every level the expected text has its keys in alphabetical order (cashier, payments,
  // positions, sno, type, user_requisite), and the quote inside the name is escaped.
  EXPECT_EQ(json::to_json(viki_purchase_body(in)).value(),
            R"({"cashier":{"name":"Иванова А."},"payments":[{"sum":123.45,"type":"CASH"}],"positions":[{"clc_type":)"
            R"("PAYMENT_FULL","goods_type":"GOODS","measure":"шт.","name":"Футболка \"Б\"","nds":"NDS_NO","quantity":1,)"
            R"("unit_price":123.45}],"sno":"SIMPLIFIED_INCOME","type":"SALE","user_requisite":{"name":"Продажа Brovik",)"
            R"("value":"0123456789abcdef0123456789abcdef"}})");
  // With no reference price the unit price becomes 0.0, while the payment sum still follows
  // total_minor: 10000 minor units become 100.0.
  in.draft.lines[0].product.reference_price_minor.reset();
  in.total_minor = 10000;
  const std::string body = json::to_json(viki_purchase_body(in)).value();
  EXPECT_NE(body.find(R"("unit_price":0.0)"), std::string::npos);
  EXPECT_NE(body.find(R"("sum":100.0)"), std::string::npos);
}

TEST_F(VikiDriverTest, PrintJournalsAtTheBoundaryAndConfirmsTheReceiptByReadingBack) {
  auto sold = print(intent_);
  ASSERT_TRUE(sold) << sold.error();
  // The Result holds the receipt behind one more level, so both the sale and its receipt must be
  // present.
  ASSERT_TRUE(*sold);
  const Receipt& r = **sold;
  EXPECT_EQ(r.fiscal.register_serial, VikiStandIn::serial());
  EXPECT_EQ(r.fiscal.storage_serial, kFnSerial);
  EXPECT_EQ(r.fiscal.document_number, 1u);
  EXPECT_EQ(r.fiscal.shift_number, 1u);
  EXPECT_TRUE(r.printed);
  // One boundary call, with the storage serial and 0 as the last document number read before the
  // sale.
  EXPECT_EQ(starts_, (std::vector<DocumentStart>{{std::string(kFnSerial), 0}}));
  EXPECT_EQ(service_.read_state().documents(), 1u);
  // Two readings of /values: one before the purchase and one read-back that confirms document 1.
  EXPECT_EQ(service_.logged("/values"), 2u);
}

TEST_F(VikiDriverTest, ChecksThatNeedNothingFromTheNewDocumentComeBeforeThePurchase) {
  struct Case {
    std::string name;
    void (*change)(Intent&);
    std::string state, knobs;
    SaleMode mode;
    std::string_view text;  // empty: passes
  };
  const std::string open = open_shift_state();
  const auto same = [](Intent&) {};
  // Unsupported VAT rates are refused in either mode. A missing VAT rate always fails, but a
  // missing tax system fails only in Print: a check with VAT 10% and no system passes. 4294967295
  // is the largest 32-bit count, so no next document number fits. An unprinted document already in
  // the register is reported as an open document.
  const Case cases[] = {
      {"VAT 5% in a check", [](Intent& in) { in.settings.vat = checkout::VatRate::Five; }, open, "{}", SaleMode::Check,
       text::viki_vat_unsupported},
      {"VAT 22% in a print", [](Intent& in) { in.settings.vat = checkout::VatRate::TwentyTwo; }, open, "{}",
       SaleMode::Print, text::viki_vat_unsupported},
      {"no VAT rate", [](Intent& in) { in.settings.vat.reset(); }, open, "{}", SaleMode::Check,
       text::register_no_valid_answer},
      {"VAT 10% and no tax system in a check",
       [](Intent& in) {
         in.settings.vat = checkout::VatRate::Ten;
         in.settings.system.reset();
       },
       open, "{}", SaleMode::Check, ""},
      {"no tax system in a print", [](Intent& in) { in.settings.system.reset(); }, open, "{}", SaleMode::Print,
       text::register_no_valid_answer},
      {"no document number left", same, open_shift_state(R"("document_number":4294967295)"), "{}", SaleMode::Print,
       text::register_no_valid_answer},
      {"storage serial not digits", same, open, R"({"/values":{"set":{"fs_number":"12a"}}})", SaleMode::Print,
       text::register_no_valid_answer},
      {"last document not a count", same, open, R"({"/values":{"set":{"fs_last_doc_num":-1}}})", SaleMode::Check,
       text::register_no_valid_answer},
      {"a document waiting", same, open_shift_state(R"("paper":false,"documents":[{"number":1,"kind":"sale","shift":1,"fiscal_sign":"1","printed":false,"at":1}])"),
       "{}", SaleMode::Print, text::viki_open_document},
      {"no INN", same, open, R"({"/values":{"unset":["inn"]}})", SaleMode::Check, text::viki_inn_mismatch},
      {"shift closed", same, R"({"shift":{"open":false}})", "{}", SaleMode::Print, text::viki_open_shift},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Intent in = intent_;
    c.change(in);
    // State and knobs are both set for every case, so one case's register cannot leak into the
    // next.
    service_.set_state(c.state);
    service_.set_knobs(c.knobs);
    auto sold = c.mode == SaleMode::Check ? check(in) : print(in);
    if (c.text.empty()) {
      EXPECT_TRUE(sold) << sold.error();
    } else {
      ASSERT_FALSE(sold);
      EXPECT_EQ(sold.error(), c.text);
    }
    // Neither starts_ nor the service log is cleared between cases, so a single case reaching the
    // boundary or posting a purchase would break this check for every case after it.
    EXPECT_TRUE(starts_.empty());
    EXPECT_EQ(service_.logged("/documents/purchase"), 0u);
  }
}

TEST_F(VikiDriverTest, TheReceiptCountsOnlyWhenTheRegistersNumbersConfirmIt) {
  struct Case {
    std::string name, knobs;
    std::string_view text;  // empty: a receipt
  };
  // Cases that may have made a document give result_unknown: a purchase answered but not acted on,
  // or a reply without fiscal data. So do the /values cases, whose skip of 1 leaves the reading
  // before the purchase as it is and alters only the read-back. An explicit refusal gives
  // no_valid_answer.
  const Case cases[] = {
      {"purchase not acted on", R"({"/documents/purchase":{"skip_action":true}})", text::register_result_unknown},
      {"no fiscal data", R"({"/documents/purchase":{"unset":["fiscal_data"]}})", text::register_result_unknown},
      {"values after disagree", R"({"/values":{"skip":1,"set":{"fs_last_doc_num":5}}})", text::register_result_unknown},
      {"another storage after", R"({"/values":{"skip":1,"set":{"fs_number":"1"}}})", text::register_result_unknown},
      {"purchase refused", R"({"/documents/purchase":{"error":1}})", text::register_no_valid_answer},
      {"purchase reply not JSON", R"({"/documents/purchase":{"body":"x"}})", text::unsupported_format},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service_.set_state(open_shift_state());
    service_.set_knobs(c.knobs);
    auto sold = print(intent_);
    ASSERT_FALSE(sold);
    EXPECT_EQ(sold.error(), c.text);
  }
}

TEST_F(VikiDriverTest, AReceiptWaitingForPaperIsConfirmedOnceItIsOut) {
  service_.set_state(open_shift_state(R"("paper":false)"));
  auto sold = print(intent_);
  ASSERT_TRUE(sold) << sold.error();
  ASSERT_TRUE(*sold);
  // Without paper the sale still yields a receipt, journaled but not printed.
  EXPECT_FALSE((*sold)->printed);
  const Receipt journaled = **sold;

  // Continue carries the journaled receipt instead of sending a purchase; while the paper is still
  // out the result stays unknown.
  auto waiting = viki_sale(intent_, SaleRequest{SaleMode::Continue, &journaled, {}, {}});
  EXPECT_EQ(waiting.error(), text::register_result_unknown);

  service_.set_paper(true);  // the register prints it at the next request
  auto confirmed = viki_sale(intent_, SaleRequest{SaleMode::Continue, &journaled, {}, {}});
  ASSERT_TRUE(confirmed) << confirmed.error();
  // Once printed, Continue gives back the same fiscal data and time with printed set, and the
  // purchase count stays at 1 because nothing is resent.
  EXPECT_EQ(**confirmed, (Receipt{journaled.fiscal, journaled.occurred_at, true}));
  EXPECT_EQ(service_.logged("/documents/purchase"), 1u);
}

// A reading after a purchase without its answer settles it only when the register shows
// nothing new (nothing was made) or exactly one closed document in the same fiscal storage with
// the shift still running: that document is the sale's receipt, known to the service by its
// number alone. Every other reading is for a person to look at.
TEST_F(VikiDriverTest, ReconcilingReadingRules) {
  using Outcome = Reconciliation::Outcome;
  const DocumentStart boundary{std::string(kFnSerial), 0};
  struct Case {
    std::string name;
    std::function<void()> after_boundary;  // what the register did since the boundary
    DocumentStart recorded;
    Reconciliation found;
  };
  // printed(n) builds a step that prints n receipts through the fixture; a failing ASSERT inside
  // returns only from that inner lambda, though the failure is still recorded.
  const auto printed = [this](int receipts) {
    return [this, receipts] {
      for (int i = 0; i < receipts; ++i) ASSERT_TRUE(print(intent_));
    };
  };
  // Only two outcomes settle anything: nothing new, or exactly one receipt after number 0. A
  // recorded number of 41 that the register has not reached, two receipts, an unprinted receipt,
  // another storage serial, or a single close-shift document all give Unknown.
  const Case cases[] = {
      {"nothing made", [] {}, boundary, Reconciliation{Outcome::NothingRegistered}},
      {"one receipt made", printed(1), boundary, Reconciliation{Outcome::RegisteredUnread, std::nullopt, 1}},
      {"the register behind the number read at the boundary", printed(1), DocumentStart{std::string(kFnSerial), 41},
       Reconciliation{Outcome::Unknown}},
      {"two receipts made", printed(2), boundary, Reconciliation{Outcome::Unknown}},
      {"one receipt waiting for paper",
       [&] {
         // Replaces the open state set before each case, so this one receipt stays waiting for
         // paper.
         service_.set_state(open_shift_state(R"("paper":false)"));
         printed(1)();
       },
       boundary, Reconciliation{Outcome::Unknown}},
      {"one receipt, recorded in another fiscal storage", printed(1), DocumentStart{"1", 0},
       Reconciliation{Outcome::Unknown}},
      {"nothing made, another fiscal storage now", [] {}, DocumentStart{"1", 0}, Reconciliation{Outcome::Unknown}},
      {"one document, the shift closed by it",
       [&] {
         service_.set_state(R"({"shift":{"open":false,"number":1,"opened_at":1},"document_number":1,)"
                            R"("documents":[{"number":1,"kind":"close_shift","shift":1,"fiscal_sign":"7",)"
                            R"("printed":true,"at":1}]})");
       },
       boundary, Reconciliation{Outcome::Unknown}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset before the step, so every case starts with an open shift and no documents.
    service_.set_state(open_shift_state());
    c.after_boundary();
    // Taken after the step, because printed cases add purchases of their own; reconciling must add
    // none.
    const std::size_t purchases = service_.logged("/documents/purchase");
    auto found = viki_reconcile(intent_, c.recorded);
    ASSERT_TRUE(found) << found.error();
    EXPECT_EQ(found->outcome, c.found.outcome);
    EXPECT_EQ(found->document_number, c.found.document_number);
    EXPECT_FALSE(found->receipt) << "the service cannot tell a receipt's requisites";
    EXPECT_EQ(service_.logged("/documents/purchase"), purchases) << "reading sent a document";
  }
}

// The texts the service takes, written here from its protocol rather than taken from the
// driver, so that a text swapped there fails here; the stand-in only knows the set of them.
TEST_F(VikiDriverTest, TheTaxSystemAndVatTextsSentAreTheProtocols) {
  using checkout::TaxSystem;
  using checkout::VatRate;
  struct Case {
    std::string name;
    TaxSystem system;
    VatRate vat;
    std::string sno;
    // Each accepted case maps to one sno text and one nds text sent on every position.
    std::optional<std::string> nds;  // none: the rate is refused and nothing is sent
  };
  const Case cases[] = {
      {"general, VAT none", TaxSystem::General, VatRate::None, "TOTAL", "NDS_NO"},
      {"simplified income, VAT 0%", TaxSystem::SimplifiedIncome, VatRate::Zero, "SIMPLIFIED_INCOME", "NDS_0"},
      {"simplified income less expense, VAT 10%", TaxSystem::SimplifiedProfit, VatRate::Ten,
       "SIMPLIFIED_INCOME_EXPENSE", "NDS_10"},
      {"agricultural", TaxSystem::Agricultural, VatRate::None, "SINGLE_AGRICULTURAL", "NDS_NO"},
      {"patent", TaxSystem::Patent, VatRate::None, "PATENT", "NDS_NO"},
      {"VAT 22% refused", TaxSystem::General, VatRate::TwentyTwo, "", std::nullopt},
      {"VAT 5% refused", TaxSystem::General, VatRate::Five, "", std::nullopt},
      {"VAT 7% refused", TaxSystem::General, VatRate::Seven, "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service_.set_state(open_shift_state());
    // Emptying the log leaves only this case's requests, so the first purchase found belongs to
    // this sale.
    testing::write_file(service_.log(), "");
    Intent in = intent_;
    in.settings.system = c.system;
    in.settings.vat = c.vat;
    auto sold = print(in);
    if (!c.nds) {
      ASSERT_FALSE(sold);
      EXPECT_EQ(sold.error(), text::viki_vat_unsupported);
      EXPECT_EQ(service_.logged("/documents/purchase"), 0u);
      continue;
    }
    ASSERT_TRUE(sold) << sold.error();
    // The purchase as the service received it.
    const std::string log = service_.read_log();
    // The log holds one JSON object per line; this exact spacing of the path key is what locates
    // the purchase's line.
    const std::size_t at = log.find("\"path\": \"/documents/purchase\"");
    ASSERT_NE(at, std::string::npos);
    // The line starts just after the previous newline, or at 0 when the purchase is on the first
    // line.
    const std::size_t start = log.rfind('\n', at) == std::string::npos ? 0 : log.rfind('\n', at) + 1;
    // If no newline follows, find returns npos and substr takes the rest of the log.
    const auto line = json::from_json_text<json::JsonValue>(log.substr(start, log.find('\n', at) - start));
    ASSERT_TRUE(line && line->object());
    // The request body is stored as a JSON string, so it is parsed a second time to reach sno and
    // positions.
    const auto body = json::from_json_text<json::JsonValue>(*line->object()->find("body")->second.string());
    ASSERT_TRUE(body && body->object());
    EXPECT_EQ(*body->object()->find("sno")->second.string(), c.sno);
    const auto& positions = *body->object()->find("positions")->second.array();
    ASSERT_EQ(positions.size(), in.draft.lines.size());
    for (const auto& position : positions) EXPECT_EQ(*position.object()->find("nds")->second.string(), *c.nds);
  }
}

// Whether the service is done with the purchase, as the journal is told: any complete answer,
// or a purchase that never left (the service gone once the register was read, its port refused),
// at once and before the read-back; no answer at all, never.
TEST_F(VikiDriverTest, ThePurchaseIsNotedDoneWithOnlyWhenAnsweredOrNeverSent) {
  struct Case {
    std::string name, knobs;
    // nullopt means document_finished must never be called for that case.
    std::optional<CommandEnd> noted;
    bool gone_at_boundary = false;  // the service stopped once the row would be written
  };
  // Any complete answer, even a 500 or a refusal, counts as Answered; a refused connection counts
  // as NeverSent. A reply over the cap, a drop before or after acting, and a hang are never noted.
  const Case cases[] = {
      {"a receipt", "{}", CommandEnd::Answered},
      {"a server error", R"({"/documents/purchase":{"status":500}})", CommandEnd::Answered},
      {"a refusal", R"({"/documents/purchase":{"error":1}})", CommandEnd::Answered},
      {"the connection refused", "{}", CommandEnd::NeverSent, true},
      {"a reply past the cap", R"({"/documents/purchase":{"body_bytes":131073}})", std::nullopt},
      {"dropped before acting", R"({"/documents/purchase":{"drop":"before"}})", std::nullopt},
      {"dropped after acting", R"({"/documents/purchase":{"drop":"after"}})", std::nullopt},
      {"no answer within the time-out", R"({"/documents/purchase":{"hang":"after","hang_seconds":5}})",
       std::nullopt},
  };
  using Noted = std::vector<std::pair<CommandEnd, std::size_t>>;  // with the values queries by then
  // Shortens the device-http deadline so the client gives up on the hanging case instead of
  // waiting out its 5 seconds.
  testing::ScopedEnv client_gives_up("BROVIK_TEST_DEADLINES", "device-http=1000");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service_.set_state(open_shift_state());
    service_.set_knobs(c.knobs);
    Noted noted;
    SaleRequest request = print_request();
    if (c.gone_at_boundary) {
      // Wraps the journal so it still runs, along with its own no-purchase check, and then stops
      // the service; the purchase connection that follows is refused.
      request.before_first_document = [&, journal = request.before_first_document](const DocumentStart& start) {
        auto journaled = journal(start);
        EXPECT_TRUE(service_.stop());
        return journaled;
      };
    }
    // Records each noted end together with the /values count at that moment.
    request.document_finished = [&](CommandEnd end) -> Result<void, std::string> {
      noted.emplace_back(end, service_.logged("/values"));
      return {};
    };
    const std::size_t values_before = service_.logged("/values");
    (void)viki_sale(intent_, request);
    if (c.gone_at_boundary) {
      ASSERT_TRUE(service_.serve_again());
    }
    // A noted end must come exactly once, after the one reading before the purchase and before any
    // read-back, hence values_before + 1.
    const Noted expected = c.noted ? Noted{{*c.noted, values_before + 1}} : Noted{};
    EXPECT_EQ(noted, expected);
  }
  // A failure to note it ends the sale before the reply is looked at.
  service_.set_knobs("{}");
  SaleRequest request = print_request();
  // A journal that fails to note the end makes the sale fail with the journal's own error, not the
  // register's.
  request.document_finished = [](CommandEnd) -> Result<void, std::string> { return fail(std::string("journal")); };
  auto sold = viki_sale(intent_, request);
  ASSERT_FALSE(sold);
  EXPECT_EQ(sold.error(), "journal");
}

}  // namespace
}  // namespace brovik::fiscal
