// The parent's side of the receipt job with children that answer as the test says: a small
// script in place of the program, which keeps the request it was given and writes the reply
// and exit code of the case.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "base/texts.hpp"
#include "checkout/receipt_job.hpp"
#include "checkout/texts.hpp"
#include "fiscal/texts.hpp"
#include "model/intent_fixture.hpp"
#include "model/secret_json.hpp"
#include "model/texts.hpp"
#include "support/register_stand_ins.hpp"
#include "support/temp_folder.hpp"

namespace brovik::checkout {
namespace {

using testing::read_file;
using testing::write_file;
using A = ReceiptAction;

const std::string kEvidence =
    R"({"register_serial":"00106707128553","storage_serial":"9960440300123456","document_number":17,)"
    R"("fiscal_sign":"0352612345","shift_number":4})";
// A whole printed receipt, the evidence plus its occurred_at and printed flag, for replies that
// carry one.
const std::string kReceipt = R"({"fiscal":)" + kEvidence + R"(,"occurred_at":1767000123,"printed":true})";

// Stands in for the program as a shell script in a temporary folder. The script reads its reply,
// pause and exit code from files each time it runs, so answer() between runs changes what the next
// child does without rewriting the script.
class FakeChild {
 public:
  FakeChild() {
    // The script saves all of its standard input to "request", copies "reply" to its output,
    // sleeps for the seconds in "pause", then exits with the number in "code"; the files are read
    // when the child runs, not when the script is written.
    write_file(script(), "#!/bin/sh\ncat > '" + (dir() / "request").string() + "'\ncat '" + (dir() / "reply").string() +
                             "'\nsleep \"$(cat '" + (dir() / "pause").string() + "')\"\nexit \"$(cat '" +
                             (dir() / "code").string() + "')\"\n");
    ::chmod(script().c_str(), 0700);
    // Writes all three files the script reads before any test calls answer, so a first run finds
    // an empty reply, no pause and exit code 0.
    answer("", 0);
  }
  std::filesystem::path script() const { return dir() / "child"; }
  // The pause defaults to "0" so sleep returns at once; only the deadline test passes a longer
  // one.
  void answer(std::string_view reply, int code, std::string_view pause = "0") {
    write_file(dir() / "reply", reply);
    write_file(dir() / "code", std::to_string(code));
    write_file(dir() / "pause", pause);
  }
  // Holds what the most recent child was given on its input, so it is meaningful only after a run.
  std::string request() const { return read_file(dir() / "request"); }

 private:
  std::filesystem::path dir() const { return folder_.path(); }
  // Owns the folder that holds the script and its files; dir() is always derived from it.
  testing::TempFolder folder_;
};

// Each test gets a fresh script folder and a valid intent, which it may change before calling run.
class ReceiptParentTest : public ::testing::Test {
 protected:
  ReceiptJobResult run(A action) { return run_receipt_job(child_.script(), intent_, action, Secret(std::string_view("30"))); }

  FakeChild child_;
  Intent intent_ = testing::valid_intent();
};

TEST_F(ReceiptParentTest, HandsTheChildTheJobWithItsPassword) {
  // A successful reply with a null receipt, which the preflight accepts.
  child_.answer(R"({"problem":null,"receipt":null,"ok":true})", 0);
  ASSERT_TRUE(run(A::Preflight));
  // The expected request is the same job serialized the same way, so this checks that the child is
  // handed the intent, action and password with no requisites.
  const ReceiptJob job{intent_, A::Preflight, Secret(std::string_view("30")), std::nullopt};
  EXPECT_EQ(child_.request(), json::to_secret_json(job).view());
}

// The program path does not exist, so getting the unsupported-sale text rather than the
// no-valid-answer text shows these kinds are refused before any start is tried.
TEST_F(ReceiptParentTest, RegistersThatCannotSellAreRefusedBeforeAnyChildStarts) {
  for (const auto kind : {fiscal::FiscalKind::Evotor, fiscal::FiscalKind::Shtrih}) {
    intent_.config.kind = kind;
    auto result = run_receipt_job("/nonexistent/program", intent_, A::Print, Secret());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().display(), text::fiscal_sale_unsupported_here);
  }
}

// A child that never started cannot have reached the register, so even Print and Resume give no
// valid answer rather than the unknown result.
TEST_F(ReceiptParentTest, AChildThatCannotStartIsNoUnknownResult) {
  for (const A action : {A::Preflight, A::Print, A::Resume, A::Ack}) {
    auto result = run_receipt_job("/nonexistent/program", intent_, action, Secret());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().display(), text::register_no_valid_answer);
  }
}

// The cases show one pattern: a reply the parent cannot accept is "no valid answer" for a
// preflight, but the unknown result once a print, resume or ack may have reached the register.
TEST_F(ReceiptParentTest, TheReplyIsTakenOnlyWholeCleanAndWithinItsCap) {
  const std::string ok = R"({"ok":true})";
  const std::string printed = R"({"problem":null,"receipt":)" + kReceipt + R"(,"ok":true})";
  // C and U are short names for the two fallback texts the table expects.
  const std::string C(text::register_no_valid_answer), U(text::register_result_unknown);
  struct Case {
    std::string name, reply;
    int code;
    A action;
    std::string expected;  // "ok", "receipt", or the message
  };
  std::string extra_key_receipt = printed;
  // Inserting before "occurred_at" puts the extra key inside the receipt object, which is refused,
  // unlike an extra key at the top level of the reply.
  extra_key_receipt.insert(extra_key_receipt.find("\"occurred_at\""), R"("x":1,)");
  // The cap is 131072 bytes: the 11-byte ok reply plus 131061 spaces is exactly at the cap and
  // accepted, while one more space makes 131073 and is refused.
  const Case cases[] = {
      {"exactly 131072 bytes", ok + std::string(131'072 - ok.size(), ' '), 0, A::Preflight, "ok"},
      {"131073 bytes", ok + std::string(131'073 - ok.size(), ' '), 0, A::Preflight, C},
      {"131073 bytes, printing", ok + std::string(131'073 - ok.size(), ' '), 0, A::Print, U},
      {"a line break after it", ok + "\r\n", 0, A::Ack, "ok"},
      {"a second JSON value", ok + ok, 0, A::Preflight, C},
      {"trailing bytes", ok + "x", 0, A::Ack, U},
      {"a valid reply and exit code 1", printed, 1, A::Print, U},
      {"no reply", "", 0, A::Resume, U},
      {"an extra key in the reply", R"({"ok":true,"seen":[1]})", 0, A::Preflight, "ok"},
      {"an extra key in the receipt", extra_key_receipt, 0, A::Print, U},
      {"a receipt", printed, 0, A::Print, "receipt"},
      {"no receipt after printing", ok, 0, A::Print, U},
      {"no receipt after resuming", ok, 0, A::Resume, U},
      {"failed without a problem", R"({"ok":false})", 0, A::Preflight, C},
      {"failed without a problem, printing", R"({"ok":false})", 0, A::Print, U},
      {"connection while printing", R"({"problem":"Connection","ok":false})", 0, A::Print, C},
      {"unknown while checking", R"({"problem":"Unknown","ok":false})", 0, A::Preflight, U},
      {"tax as a one-key object", R"({"problem":{"Tax":null},"ok":false})", 0, A::Print,
       std::string(text::vat_not_supported_by_register)},
      {"open shift", R"({"problem":"OpenShift","ok":false})", 0, A::Print, std::string(text::open_shift_before_payment)},
      {"organization", R"({"problem":"Organization","ok":false})", 0, A::Preflight, std::string(text::register_inn_mismatch)},
      {"open document", R"({"problem":"OpenDocument","ok":false})", 0, A::Print, std::string(text::register_document_open)},
      {"busy", R"({"problem":"Busy","ok":false})", 0, A::Resume, std::string(text::register_busy)},
      {"a receipt in a failed reply is ignored", R"({"problem":"OpenShift","receipt":)" + kReceipt + R"(,"ok":false})", 0,
       A::Print, std::string(text::open_shift_before_payment)},
  };
  intent_.config.serial = "00106707128553";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    child_.answer(c.reply, c.code);
    auto result = run(c.action);
    // "ok" means success holding no receipt.
    if (c.expected == "ok") {
      ASSERT_TRUE(result) << result.error().display();
      EXPECT_FALSE(*result);
    } else if (c.expected == "receipt") {
      ASSERT_TRUE(result) << result.error().display();
      ASSERT_TRUE(*result);
      EXPECT_EQ((*result)->fiscal.document_number, 17u);
    } else {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().display(), c.expected);
    }
  }
}

// A print that found the sale's receipt made without its requisites names the receipt; the
// number must be one a fiscal storage gives, and only a print can have found it.
TEST_F(ReceiptParentTest, ARequisitesReplyNamesTheReceiptOfAPrintOnly) {
  const std::string C(text::register_no_valid_answer), U(text::register_result_unknown);
  struct Case {
    std::string name, reply;
    A action;
    std::optional<std::uint64_t> document;  // the receipt whose requisites are wanted
    std::string text;                       // otherwise the failure's
  };
  // The number is spliced in as raw text, so values past 32 bits can be sent exactly as written.
  const auto wanted = [](std::string_view document) {
    return R"({"problem":"Requisites","receipt":null,"ok":false,"document":)" + std::string(document) + "}";
  };
  // A document number is taken only from 1 to 4294967295, and only on Print or Resume; zero, a
  // larger number or a missing one leave the unknown result, and a preflight gives no valid
  // answer.
  const Case cases[] = {
      {"resuming", wanted("42"), A::Resume, 42u, {}},
      {"printing, the largest number", wanted("4294967295"), A::Print, 4'294'967'295u, {}},
      {"no number", R"({"problem":"Requisites","ok":false})", A::Resume, std::nullopt, U},
      {"number 0", wanted("0"), A::Resume, std::nullopt, U},
      {"a number past 32 bits", wanted("4294967296"), A::Resume, std::nullopt, U},
      {"while checking", wanted("42"), A::Preflight, std::nullopt, C},
      {"while acknowledging", wanted("42"), A::Ack, std::nullopt, U},
      {"a number beside another problem", R"({"problem":"Unknown","ok":false,"document":42})", A::Resume,
       std::nullopt, U},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    child_.answer(c.reply, 0);
    auto result = run(c.action);
    ASSERT_FALSE(result);
    const auto* kind = std::get_if<SignInError::RequisitesRequired>(&result.error().kind());
    if (c.document) {
      ASSERT_NE(kind, nullptr) << result.error().display();
      EXPECT_EQ(kind->document_number, *c.document);
    } else {
      EXPECT_EQ(kind, nullptr);
      EXPECT_EQ(result.error().display(), c.text);
    }
  }
}

// An unknown result the child did not read, the register's service having its time, tells from
// when the register can be read; only a print's, and only a moment a stored time can be. Any
// other is the unknown result, as the same reply without the moment. A moment long past is handed
// on: the window judges it by its own clock when it would name it.
TEST_F(ReceiptParentTest, AnUnreadUnknownResultTellsWhenTheRegisterCanBeRead) {
  const std::string U(text::register_result_unknown);
  struct Case {
    std::string name, reply;
    A action;
    std::optional<std::uint64_t> readable_from;
    std::string text;  // otherwise the failure's
  };
  const auto waiting = [](std::string_view moment) {
    return R"({"problem":"Unknown","receipt":null,"ok":false,"readable_from":)" + std::string(moment) + "}";
  };
  // readable_from is taken from 1 up to 4102444800 inclusive and only on Print or Resume; zero,
  // anything past the upper bound, or a quoted string falls back to the plain failure text.
  const Case cases[] = {
      {"resuming", waiting("1767000181"), A::Resume, 1'767'000'181u, {}},
      {"printing", waiting("1767000181"), A::Print, 1'767'000'181u, {}},
      {"the last moment a stored time can be", waiting("4102444800"), A::Resume, 4'102'444'800u, {}},
      {"past it", waiting("4102444801"), A::Resume, std::nullopt, U},
      {"the first moment a stored time can be", waiting("1"), A::Resume, 1u, {}},
      {"zero", waiting("0"), A::Resume, std::nullopt, U},
      {"not a number", R"({"problem":"Unknown","ok":false,"readable_from":"1767000181"})", A::Resume, std::nullopt,
       U},
      {"while checking", waiting("1767000181"), A::Preflight, std::nullopt, U},
      {"while checking, without it", R"({"problem":"Unknown","receipt":null,"ok":false})", A::Preflight,
       std::nullopt, U},
      {"while acknowledging", waiting("1767000181"), A::Ack, std::nullopt, U},
      {"beside another problem", R"({"problem":"OpenShift","ok":false,"readable_from":1767000181})", A::Resume,
       std::nullopt, std::string(text::open_shift_before_payment)},
      {"without it: the unknown result as before", R"({"problem":"Unknown","receipt":null,"ok":false})", A::Resume,
       std::nullopt, U},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    child_.answer(c.reply, 0);
    auto result = run(c.action);
    ASSERT_FALSE(result);
    const auto* kind = std::get_if<SignInError::RegisterSettling>(&result.error().kind());
    if (c.readable_from) {
      ASSERT_NE(kind, nullptr) << result.error().display();
      EXPECT_EQ(kind->readable_from, *c.readable_from);
      // Even with an accepted moment, the message shown stays the unknown-result text; the moment
      // travels only in the error's kind.
      EXPECT_EQ(result.error().display(), U) << "an unknown result wherever the moment is not said";
    } else {
      EXPECT_EQ(kind, nullptr);
      EXPECT_EQ(result.error().display(), c.text);
    }
  }
}

TEST_F(ReceiptParentTest, AReceiptIsCheckedAgainstTheRegistersConnection) {
  struct Case {
    std::string name, register_serial;
    std::string_view text;
  };
  const Case cases[] = {
      {"a serial of 33 digits", std::string(33, '1'), text::sale_check_failed},
      {"another register of 32 digits", std::string(32, '1'), text::register_serial_mismatch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A 32-digit serial for the register the intent names, the longest the second case shows to be
    // allowed.
    intent_.config.serial = std::string(32, '2');
    std::string reply = R"({"receipt":)" + kReceipt + R"(,"ok":true})";
    // Replaces the 14 characters of kEvidence's register serial with the case's serial.
    reply.replace(reply.find("00106707128553"), 14, c.register_serial);
    child_.answer(reply, 0);
    auto result = run(A::Print);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().display(), c.text);
  }
}

// Through the environment the test shortens the receipt-job deadline, and the pause of "30" makes
// the script sleep thirty seconds, so every run here ends at that deadline.
TEST_F(ReceiptParentTest, AChildPastItsDeadlineIsEndedAndTheJobFails) {
  testing::ScopedEnv deadline("BROVIK_TEST_DEADLINES", "receipt-job=300");
  child_.answer(R"({"ok":true})", 0, "30");
  // A preflight cut off at its deadline gives no valid answer.
  auto checking = run(A::Preflight);
  ASSERT_FALSE(checking);
  EXPECT_EQ(checking.error().display(), text::register_no_valid_answer);
  // A print cut off the same way gives the unknown result, since the register may already have
  // acted.
  auto printing = run(A::Print);
  ASSERT_FALSE(printing);
  EXPECT_EQ(printing.error().display(), text::register_result_unknown);
}

}  // namespace
}  // namespace brovik::checkout
