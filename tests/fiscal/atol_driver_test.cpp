// The ATOL driver against the stand-in of the vendor's library, loaded in this process as the
// receipt job's child loads it.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/texts.hpp"
#include "fiscal/atol/atol_driver.hpp"
#include "fiscal/texts.hpp"
#include "model/json/json.hpp"
#include "model/texts.hpp"
#include "support/sale_intents.hpp"

namespace brovik::fiscal {
namespace {

using checkout::Receipt;
using testing::AtolStandIn;
using testing::open_shift_state;

// The storage serial the tests expect from register_; a print's boundary hook must receive it in
// its DocumentStart.
constexpr std::string_view kFnSerial = "9999078900000001";

// Each test gets a fresh register_ and an intent for this driver. starts_ collects every
// DocumentStart passed to the boundary hook, so a test can tell whether the boundary was reached.
class AtolDriverTest : public ::testing::Test {
 protected:
  // A print whose boundary hook notes what it was given and checks that nothing was sent yet.
  SaleRequest print_request() {
    // The count of receipt-opening calls when the request is built. The hook compares against it,
    // so any document command issued before the hook fails the test.
    const std::size_t opened = register_.logged("libfptr_open_receipt");
    // The second field is the journaled receipt that Continue works on; a print passes null.
    return SaleRequest{SaleMode::Print, nullptr,
                       [this, opened](const DocumentStart& start) -> Result<void, std::string> {
                         starts_.push_back(start);
                         EXPECT_EQ(register_.logged("libfptr_open_receipt"), opened)
                             << "a document command before the boundary";
                         // An empty success lets the driver go on and open the receipt.
                         return {};
                       },
                       {}};
  }
  SaleResult print(const Intent& in) { return atol_sale(in, print_request()); }

  AtolStandIn register_;
  Intent intent_ = testing::atol_intent();
  std::vector<DocumentStart> starts_;
};

// Paths of the wrong shape (relative, in capitals, another name, a doubled slash, empty) get
// atol_library_path. A path of the right shape that cannot be loaded, such as a folder or a
// missing file, gets register_no_valid_answer. The empty log afterwards shows no case made a
// library call.
TEST_F(AtolDriverTest, ALibraryPathOutsideTheRulesIsRefusedBeforeAnythingIsLoaded) {
  // A directory named exactly like the library, so its path passes the shape rules but cannot be
  // loaded.
  const auto folder = register_.folder() / "libfptr10.so";
  std::filesystem::create_directories(folder);
  struct Case {
    std::string name, path;
    std::string_view text;
  };
  const Case cases[] = {
      {"relative", "lib/libfptr10.so", text::atol_library_path},
      {"file name in capitals", "/opt/atol/LIBFPTR10.SO", text::atol_library_path},
      {"another file name", "/opt/atol/libfptr10.so.1", text::atol_library_path},
      {"two leading slashes", "//opt/atol/libfptr10.so", text::atol_library_path},
      {"empty", "", text::atol_library_path},
      {"a folder of that name", folder.string(), text::register_no_valid_answer},
      {"nothing there", "/nonexistent/libfptr10.so", text::register_no_valid_answer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    intent_.config.library = c.path;
    auto sold = atol_sale(intent_, SaleRequest{SaleMode::Check, nullptr, {}, {}});
    ASSERT_FALSE(sold);
    EXPECT_EQ(sold.error(), c.text);
  }
  EXPECT_EQ(register_.read_log(), "");
}

TEST_F(AtolDriverTest, ALibraryLackingAnExportSendsNothing) {
  // Each run loads a library built without one export, so the driver must fail while resolving
  // exports. The trailing quote in the logged name matches libfptr_open alone and not
  // libfptr_open_receipt.
  for (const std::string_view missing : {"libfptr_create", "libfptr_continue_print", "libfptr_set_param_bool"}) {
    SCOPED_TRACE(missing);
    intent_.config.library = AtolStandIn::library_without(missing);
    auto sold = print(intent_);
    ASSERT_FALSE(sold);
    EXPECT_EQ(sold.error(), text::register_no_valid_answer);
    EXPECT_EQ(register_.logged("libfptr_open\""), 0u);
  }
  // None of the three runs reached the boundary hook.
  EXPECT_TRUE(starts_.empty());
}

// A normal print: the hook gets the storage serial with 0, and the receipt read back has document
// and shift 1. The library is unloaded once at the end.
TEST_F(AtolDriverTest, PrintJournalsAtTheBoundaryAndReadsTheReceiptBack) {
  auto sold = print(intent_);
  ASSERT_TRUE(sold) << sold.error();
  // The outer result carries the driver's error; the inner optional holds the receipt, which Check
  // mode leaves empty.
  ASSERT_TRUE(*sold);
  const Receipt& r = **sold;
  EXPECT_EQ(r.fiscal.register_serial, AtolStandIn::serial());
  EXPECT_EQ(r.fiscal.storage_serial, kFnSerial);
  EXPECT_EQ(r.fiscal.document_number, 1u);
  EXPECT_EQ(r.fiscal.shift_number, 1u);
  EXPECT_FALSE(r.fiscal.fiscal_sign.empty());
  EXPECT_TRUE(r.printed);
  EXPECT_GT(r.occurred_at, 1'700'000'000u);
  EXPECT_EQ(starts_, (std::vector<DocumentStart>{{std::string(kFnSerial), 0}}));
  EXPECT_EQ(register_.read_state().documents(), 1u);
  // Closing succeeded with paper present, so no continue-print call was made.
  EXPECT_EQ(register_.logged("libfptr_continue_print"), 0u);
  EXPECT_EQ(register_.logged("\"unload\""), 1u);  // handle destroyed, library unloaded
}

// Each failure here comes from the intent or from register state read before a document starts. In
// every case the hook never runs, no receipt is opened and the register holds no document. Bad
// intent data and unreadable or out-of-range register values give register_no_valid_answer, while
// an open receipt, a closed or expired shift, another INN or another serial each have their own
// text.
TEST_F(AtolDriverTest, ChecksThatNeedNothingFromTheNewDocumentComeBeforeTheBoundary) {
  struct Case {
    std::string name;
    void (*change)(Intent&);
    std::string state;
    std::string knobs;
    std::string_view text;
  };
  const std::string open = open_shift_state();
  const Case cases[] = {
      {"no VAT rate", [](Intent& in) { in.settings.vat.reset(); }, open, "{}", text::register_no_valid_answer},
      {"no tax system", [](Intent& in) { in.settings.system.reset(); }, open, "{}", text::register_no_valid_answer},
      {"a line without price",
       [](Intent& in) { in.draft.lines[1].product.reference_price_minor.reset(); }, open, "{}",
       text::register_no_valid_answer},
      {"no document number left", [](Intent&) {}, open_shift_state(R"("document_number":4294967295)"), "{}",
       text::register_no_valid_answer},
      {"storage serial not digits", [](Intent&) {}, open,
       R"({"libfptr_get_param_str:65559":{"skip":1,"out":{}},"libfptr_fn_query_data:2":{"out":{"65559":"12a"}}})",
       text::register_no_valid_answer},
      {"storage serial of 33 digits", [](Intent&) {}, open,
       R"({"libfptr_fn_query_data:2":{"out":{"65559":"123456789012345678901234567890123"}}})",
       text::register_no_valid_answer},
      {"a receipt open", [](Intent&) {}, open_shift_state(R"("open_receipt":{"type":1,"tax_system":2})"), "{}",
       text::register_document_open},
      {"shift closed", [](Intent&) {}, R"({"shift":{"open":false}})", "{}", text::open_shift_before_payment},
      {"shift expired", [](Intent&) {}, R"({"shift":{"open":true,"number":1,"opened_at":1}})", "{}",
       text::open_shift_before_payment},
      {"shift state 3", [](Intent&) {}, open, R"({"libfptr_query_data":{"out":{"65592":3}}})",
       text::open_shift_before_payment},
      {"shift number 0", [](Intent&) {}, open, R"({"libfptr_query_data":{"out":{"65599":0}}})",
       text::register_no_valid_answer},
      {"registered to another INN", [](Intent&) {}, open_shift_state(R"("inn":"7700000001")"), "{}",
       text::register_inn_mismatch},
      {"another register", [](Intent& in) { in.config.serial = "00106700000002"; }, open, "{}",
       text::register_serial_mismatch},
  };
  // State and knobs are set again for each case, since register_ persists across iterations.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Intent in = intent_;
    c.change(in);
    register_.set_state(c.state);
    register_.set_knobs(c.knobs);
    auto sold = print(in);
    ASSERT_FALSE(sold);
    EXPECT_EQ(sold.error(), c.text);
    EXPECT_TRUE(starts_.empty());
    EXPECT_EQ(register_.logged("libfptr_open_receipt"), 0u);  // in none of the cases
    EXPECT_EQ(register_.read_state().documents(), 0u);
  }
}

// The hook's error text becomes the sale's error unchanged, and the driver stops before opening a
// receipt.
TEST_F(AtolDriverTest, AFailingBoundaryHookSendsNothing) {
  SaleRequest request{SaleMode::Print, nullptr,
                      [](const DocumentStart&) -> Result<void, std::string> { return fail(std::string("journal")); }, {}};
  auto sold = atol_sale(intent_, request);
  ASSERT_FALSE(sold);
  EXPECT_EQ(sold.error(), "journal");
  EXPECT_EQ(register_.logged("libfptr_open_receipt"), 0u);
}

// With paper out, the receipt is registered but not printed. The first print returns it with
// printed false, and that journaled receipt is what Continue is given.
TEST_F(AtolDriverTest, AReceiptMadeWithoutPaperIsContinuedOnceThePaperIsBack) {
  register_.set_state(open_shift_state(R"("paper":false)"));
  auto first = print(intent_);
  ASSERT_TRUE(first) << first.error();
  ASSERT_TRUE(*first);
  EXPECT_FALSE((*first)->printed);  // closing failed for the paper, but the document exists
  const Receipt journaled = **first;

  // While paper is still out, Continue fails with register_no_valid_answer.
  auto still_out = atol_sale(intent_, SaleRequest{SaleMode::Continue, &journaled, {}, {}});
  ASSERT_FALSE(still_out);
  EXPECT_EQ(still_out.error(), text::register_no_valid_answer);

  register_.set_paper(true);
  auto continued = atol_sale(intent_, SaleRequest{SaleMode::Continue, &journaled, {}, {}});
  ASSERT_TRUE(continued) << continued.error();
  ASSERT_TRUE(*continued);
  EXPECT_TRUE((*continued)->printed);
  EXPECT_EQ((*continued)->fiscal, journaled.fiscal);
  // The count covers all three runs above. The register still holds one document, so continuing
  // never adds one.
  EXPECT_EQ(register_.logged("libfptr_continue_print"), 2u);
  EXPECT_EQ(register_.read_state().documents(), 1u);
}

// Continue goes ahead only when the journaled receipt matches the register's last document by
// number and storage serial. A mismatch, or no journaled receipt at all, gives
// register_result_unknown.
TEST_F(AtolDriverTest, ContinueRefusesAReceiptTheRegisterDoesNotShowLast) {
  auto sold = print(intent_);
  ASSERT_TRUE(sold && *sold);
  // Unary plus turns each captureless lambda into a function pointer, so both have one type and
  // fit in one initializer list.
  for (auto change : {+[](Receipt& r) { r.fiscal.document_number = 2; },
                      +[](Receipt& r) { r.fiscal.storage_serial = "1"; }}) {
    Receipt journaled = **sold;
    change(journaled);
    auto continued = atol_sale(intent_, SaleRequest{SaleMode::Continue, &journaled, {}, {}});
    ASSERT_FALSE(continued);
    EXPECT_EQ(continued.error(), text::register_result_unknown);
  }
  auto without = atol_sale(intent_, SaleRequest{SaleMode::Continue, nullptr, {}, {}});
  EXPECT_EQ(without.error(), text::register_result_unknown);
}

// After printing, the driver reads the document back. A close error is tolerated if the register
// reports the document closed, and a sum within the shown tolerance passes. A kopeck off, another
// document number, a document that is not a sale or one still open all make the result unknown.
TEST_F(AtolDriverTest, TheReadBackMustConfirmTheReceipt) {
  struct Case {
    std::string name, knobs;
    bool accepted;
  };
  const Case cases[] = {
      {"closing fails, the document is closed", R"({"libfptr_close_receipt":{"fail_after":-1}})", true},
      {"sum within a thousandth of a kopeck", R"({"libfptr_fn_query_data:4":{"out":{"65600":305.0000001}}})", true},
      {"sum a kopeck off", R"({"libfptr_fn_query_data:4":{"out":{"65600":305.01}}})", false},
      {"another document number", R"({"libfptr_fn_query_data:4":{"out":{"65598":7}}})", false},
      {"not a sale", R"({"libfptr_fn_query_data:4":{"out":{"65545":2}}})", false},
      {"document not closed", R"({"libfptr_check_document_closed":{"out":{"65644":false}}})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    register_.set_state(open_shift_state());
    register_.set_knobs(c.knobs);
    auto sold = print(intent_);
    EXPECT_EQ(sold.has_value(), c.accepted) << (sold ? "" : sold.error());
    if (!c.accepted) {
      EXPECT_EQ(sold.error(), text::register_result_unknown);
    }
  }
}

// Each knob makes one string read malformed: a size of 257 or 0, no terminating nul, or the given
// run of code units. The check fails instead of taking part of the string.
TEST_F(AtolDriverTest, AStringParameterIsTakenWholeOrNotAtAll) {
  const std::string cases[] = {
      R"({"libfptr_get_param_str:65559":{"size":257}})",
      R"({"libfptr_get_param_str:65559":{"size":0}})",
      R"({"libfptr_get_param_str:65559":{"no_nul":true}})",
      R"({"libfptr_get_param_str:65559":{"units":[55296,65]}})",
  };
  for (const std::string& knobs : cases) {
    SCOPED_TRACE(knobs);
    register_.set_knobs(knobs);
    auto sold = atol_sale(intent_, SaleRequest{SaleMode::Check, nullptr, {}, {}});
    ASSERT_FALSE(sold);
    EXPECT_EQ(sold.error(), text::register_no_valid_answer);
  }
}

// Check mode runs the checks made before a document and succeeds with no receipt.
TEST_F(AtolDriverTest, CheckModePrintsNothing) {
  auto checked = atol_sale(intent_, SaleRequest{SaleMode::Check, nullptr, {}, {}});
  ASSERT_TRUE(checked) << checked.error();
  EXPECT_FALSE(*checked);
  register_.set_knobs(R"({"libfptr_query_data":{"out":{"65599":0}}})");
  auto no_shift_number = atol_sale(intent_, SaleRequest{SaleMode::Check, nullptr, {}, {}});
  EXPECT_EQ(no_shift_number.error(), text::register_no_valid_answer);
  // All three fn queries came from the first check, so the second check, failing on shift number
  // 0, stops before any fn query.
  EXPECT_EQ(register_.logged("libfptr_fn_query_data"), 3u);  // only those of the first check
  EXPECT_EQ(register_.logged("libfptr_open_receipt"), 0u);
}

// atol_reconcile compares what the register holds since a DocumentStart with the intent. Nothing
// since the start gives NothingRegistered, and exactly one matching document gives Registered with
// its receipt. Another storage serial, a receipt left open, a document for another total, or two
// documents since the start each give Unknown.
TEST_F(AtolDriverTest, ReconcilingReadsWhatTheBoundaryLeft) {
  using Outcome = Reconciliation::Outcome;
  const DocumentStart start{std::string(kFnSerial), 0};

  auto nothing = atol_reconcile(intent_, start);
  ASSERT_TRUE(nothing) << nothing.error();
  EXPECT_EQ(nothing->outcome, Outcome::NothingRegistered);

  // A start naming another storage serial cannot be matched.
  EXPECT_EQ(atol_reconcile(intent_, DocumentStart{"1", 0})->outcome, Outcome::Unknown);

  // Payment fails, so the print fails and the receipt is left open.
  register_.set_knobs(R"({"libfptr_payment":{"fail":-1}})");  // the receipt stays open
  ASSERT_FALSE(print(intent_));
  EXPECT_EQ(atol_reconcile(intent_, start)->outcome, Outcome::Unknown);

  register_.set_knobs("{}");
  register_.set_state(open_shift_state());
  auto sold = print(intent_);
  ASSERT_TRUE(sold && *sold);
  auto adopted = atol_reconcile(intent_, start);
  ASSERT_TRUE(adopted) << adopted.error();
  ASSERT_EQ(adopted->outcome, Outcome::Registered);
  EXPECT_EQ(adopted->receipt->fiscal, (*sold)->fiscal);
  EXPECT_TRUE(adopted->receipt->printed);

  Intent other_total = intent_;
  other_total.draft.lines.pop_back();
  // Dropping the last line makes the total 30000, so the one document no longer matches this
  // intent.
  other_total.total_minor = other_total.received_minor = 30000;
  EXPECT_EQ(atol_reconcile(other_total, start)->outcome, Outcome::Unknown);

  // The state is not reset here, so the register now holds two documents since start.
  ASSERT_TRUE(print(intent_));  // a second document since the boundary
  EXPECT_EQ(atol_reconcile(intent_, start)->outcome, Outcome::Unknown);
  EXPECT_EQ(register_.read_state().documents(), 2u);
}

// The values a print set for `param` through libfptr_set_param_int, in the order the log has them.
std::vector<std::uint64_t> set_ints(const std::string& log, unsigned param) {
  // Keeps the value of each libfptr_set_param_int call for param, skipping any log line that is
  // not an object or lacks call, param or value of the expected type.
  std::vector<std::uint64_t> values;
  std::size_t start = 0;
  // Only text ending in a newline is scanned, so a last entry without one is never read.
  for (std::size_t end = log.find('\n'); end != std::string::npos; start = end + 1, end = log.find('\n', start)) {
    // Lines that do not parse are skipped rather than ending the scan.
    const auto line = json::from_json_text<json::JsonValue>(log.substr(start, end - start));
    if (!line || line->object() == nullptr) continue;
    const auto& o = *line->object();
    const auto call = o.find("call"), p = o.find("param"), v = o.find("value");
    if (call == o.end() || p == o.end() || v == o.end() || call->second.string() == nullptr ||
        *call->second.string() != "libfptr_set_param_int" || p->second.number() == nullptr ||
        p->second.number()->u != param || v->second.number() == nullptr)
      continue;
    values.push_back(v->second.number()->u);
  }
  return values;
}

// The codes the register's library takes, written here from the vendor's tables rather than
// taken from the header the driver and the stand-in share, so that a constant swapped there
// fails here.
TEST_F(AtolDriverTest, TheTaxSystemAndVatCodesSentAreTheLibrarys) {
  using checkout::TaxSystem;
  using checkout::VatRate;
  // The library's parameter numbers for the tax system and the VAT rate, as literal values.
  constexpr unsigned kTaxSystemParam = 65571, kVatParam = 65569;
  struct Case {
    std::string name;
    TaxSystem system;
    VatRate vat;
    std::uint64_t tax_code, vat_code;
  };
  const Case cases[] = {
      {"general, VAT none", TaxSystem::General, VatRate::None, 1, 6},
      {"simplified income, VAT 0%", TaxSystem::SimplifiedIncome, VatRate::Zero, 2, 5},
      {"simplified income less expense, VAT 10%", TaxSystem::SimplifiedProfit, VatRate::Ten, 4, 2},
      {"agricultural, VAT 22%", TaxSystem::Agricultural, VatRate::TwentyTwo, 16, 13},
      {"patent, VAT 5%", TaxSystem::Patent, VatRate::Five, 32, 9},
      {"general, VAT 7%", TaxSystem::General, VatRate::Seven, 1, 10},
  };
  // The log is cleared for each case, so set_ints sees only this print's calls.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    register_.set_state(open_shift_state());
    testing::write_file(register_.log(), "");
    Intent in = intent_;
    in.settings.system = c.system;
    in.settings.vat = c.vat;
    auto sold = print(in);
    ASSERT_TRUE(sold) << sold.error();
    const std::string log = register_.read_log();
    // Exactly one tax-system value is set for the whole receipt.
    EXPECT_EQ(set_ints(log, kTaxSystemParam), std::vector<std::uint64_t>{c.tax_code});
    // One item per cart line, each with the same rate.
    EXPECT_EQ(set_ints(log, kVatParam), std::vector<std::uint64_t>(in.draft.lines.size(), c.vat_code));
  }
}

}  // namespace
}  // namespace brovik::fiscal
