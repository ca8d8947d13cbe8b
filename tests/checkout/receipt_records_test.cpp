/*
 * Pins the JSON form of the records passed between the checkout and its receipt child. It covers
 * how a ReceiptReply is written and which texts it is read back from. It also covers how a
 * ReceiptJob carries its intent, action, password and optional typed requisites. Writing is
 * checked against exact strings, so key order and the compact form are part of the contract.
 * Reading is checked case by case against an expected value or a refusal, covering object and
 * array forms, duplicated keys, unknown keys at each level and text after the reply.
 */
#include <gtest/gtest.h>

#include <string>

#include "checkout/receipt_records.hpp"
#include "model/intent_fixture.hpp"
#include "model/secret_json.hpp"

namespace brovik::checkout {
namespace {

// One receipt shared by the tests; its braces follow Receipt's fields: the five fiscal values,
// then occurred_at, then printed.
const Receipt kReceiptRecord{{"00106707128553", "9960440300123456", 17, "0352612345", 4}, 1767000123, true};
// Two adjacent raw literals make one string, so the keys must appear in exactly this order, with
// no white space, for the writer's output to match.
constexpr std::string_view kReceiptText =
    R"({"fiscal":{"register_serial":"00106707128553","storage_serial":"9960440300123456","document_number":17,)"
    R"("fiscal_sign":"0352612345","shift_number":4},"occurred_at":1767000123,"printed":true})";

// The five ReceiptReply fields are problem, receipt, ok, document and readable_from. The first
// three are always written, as null when empty, while document and readable_from are left out
// entirely when empty, as the last case shows against the two before it.
TEST(ReceiptReplyForm, WritesCompactlyWithNullForNothing) {
  EXPECT_EQ(json::to_json(ReceiptReply{std::nullopt, kReceiptRecord, true, std::nullopt, std::nullopt}).value(),
            R"({"problem":null,"receipt":)" + std::string(kReceiptText) + R"(,"ok":true})");
  EXPECT_EQ(json::to_json(ReceiptReply{ProblemKind::OpenDocument, std::nullopt, false, std::nullopt, std::nullopt}).value(),
            R"({"problem":"OpenDocument","receipt":null,"ok":false})");
  // A Requisites problem carries the number of the document waiting for them, written after ok.
  EXPECT_EQ(json::to_json(ReceiptReply{ProblemKind::Requisites, std::nullopt, false, 42, std::nullopt}).value(),
            R"({"problem":"Requisites","receipt":null,"ok":false,"document":42})");
  // readable_from is written after ok when set, and the two optional keys never appear with null.
  EXPECT_EQ(json::to_json(ReceiptReply{ProblemKind::Unknown, std::nullopt, false, std::nullopt, 1767000181}).value(),
            R"({"problem":"Unknown","receipt":null,"ok":false,"readable_from":1767000181})");
  EXPECT_EQ(json::to_json(ReceiptReply{ProblemKind::Unknown, std::nullopt, false, std::nullopt, std::nullopt}).value(),
            R"({"problem":"Unknown","receipt":null,"ok":false})");
}

// The reader accepts keys in any order, skips unknown top-level keys, takes an enum as a one-key
// object and tolerates trailing white space. It refuses duplicated keys, wrong types, negative
// numbers, a missing or null ok, enum names in another letter case and any text after the reply.
TEST(ReceiptReplyForm, ReadsTheChildsRepliesAndRefusesEveryBreach) {
  const std::string printed = R"({"problem":null,"receipt":)" + std::string(kReceiptText) + R"(,"ok":true})";
  // The same reply in positional arrays: the reply as [problem, receipt, ok], the receipt as
  // [fiscal, occurred_at, printed], and fiscal as its five values in field order.
  const std::string receipt_array = R"([null,[["00106707128553","9960440300123456",17,"0352612345",4],1767000123,true],true])";
  // Unlike the top level, the nested receipt and fiscal objects refuse unknown keys: receipt_extra
  // puts one in the receipt, evidence_extra one in the fiscal object.
  const std::string receipt_extra = R"({"receipt":{"fiscal":["a","b",1,"c",2],"occurred_at":1,"printed":true,"x":1},"ok":true})";
  const std::string evidence_extra =
      R"({"receipt":{"fiscal":{"register_serial":"a","storage_serial":"b","document_number":1,"fiscal_sign":"c","shift_number":2,"x":1},"occurred_at":1,"printed":true},"ok":true})";
  // A fiscal array lacking its fifth value, shift_number.
  const std::string evidence_short = R"({"receipt":[["a","b",1,"c"],1,true],"ok":true})";
  struct Case {
    std::string name;
    std::string text;
    std::optional<ReceiptReply> expected;
  };
  // An array of three values fills problem, receipt and ok, but an array of two is refused, so the
  // positional form must give at least those three.
  const Case cases[] = {
      {"printed", printed, ReceiptReply{std::nullopt, kReceiptRecord, true, std::nullopt, std::nullopt}},
      {"printed, array forms", receipt_array, ReceiptReply{std::nullopt, kReceiptRecord, true, std::nullopt, std::nullopt}},
      {"preflight passed", R"({"ok":true})", ReceiptReply{std::nullopt, std::nullopt, true, std::nullopt, std::nullopt}},
      {"failure with a problem and an unknown key", R"({"ok":false,"problem":"OpenShift","detail":"x"})",
       ReceiptReply{ProblemKind::OpenShift, std::nullopt, false, std::nullopt, std::nullopt}},
      {"problem as a one-key object", R"({"problem":{"Tax":null},"receipt":null,"ok":false})",
       ReceiptReply{ProblemKind::Tax, std::nullopt, false, std::nullopt, std::nullopt}},
      {"followed by white space", "{\"ok\":true}\r\n", ReceiptReply{std::nullopt, std::nullopt, true, std::nullopt, std::nullopt}},
      {"requisites wanted for a document", R"({"problem":"Requisites","receipt":null,"ok":false,"document":7})",
       ReceiptReply{ProblemKind::Requisites, std::nullopt, false, 7, std::nullopt}},
      {"the three values of an earlier reply as an array", R"(["Unknown",null,false])",
       ReceiptReply{ProblemKind::Unknown, std::nullopt, false, std::nullopt, std::nullopt}},
      {"the moment the register can be read", R"({"problem":"Unknown","receipt":null,"ok":false,"readable_from":9})",
       ReceiptReply{ProblemKind::Unknown, std::nullopt, false, std::nullopt, 9}},
      {"the moment before the number", R"({"readable_from":9,"document":7,"problem":"Unknown","ok":false})",
       ReceiptReply{ProblemKind::Unknown, std::nullopt, false, 7, 9}},
      {"the moment not a number", R"({"problem":"Unknown","ok":false,"readable_from":"9"})", std::nullopt},
      {"the moment twice", R"({"problem":"Unknown","ok":false,"readable_from":9,"readable_from":9})", std::nullopt},
      {"the moment negative", R"({"problem":"Unknown","ok":false,"readable_from":-9})", std::nullopt},
      {"document not a number", R"({"problem":"Requisites","ok":false,"document":"7"})", std::nullopt},
      {"document twice", R"({"problem":"Requisites","ok":false,"document":7,"document":7})", std::nullopt},
      {"ok missing", R"({"problem":"Unknown"})", std::nullopt},
      {"ok null", R"({"ok":null})", std::nullopt},
      {"array of two", R"([null,true])", std::nullopt},
      {"ok twice", R"({"ok":true,"ok":true})", std::nullopt},
      {"problem in another letter case", R"({"problem":"openShift","ok":false})", std::nullopt},
      {"problem not known", R"({"problem":"Paper","ok":false})", std::nullopt},
      {"unknown key in the receipt", receipt_extra, std::nullopt},
      {"unknown key in the evidence", evidence_extra, std::nullopt},
      {"evidence of four values", evidence_short, std::nullopt},
      {"text after the reply", R"({"ok":true}{})", std::nullopt},
  };
  // The presence check is an ASSERT, so *c.expected is dereferenced only when both sides hold a
  // value.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = json::from_json_bytes<ReceiptReply>(c.text);
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got) {
      EXPECT_EQ(*got, *c.expected);
    }
  }
}

// The job is written as secret JSON because it holds the password. Its intent is exactly what
// encode_intent produces, and requisites appear only when set. Each written form must read back to
// an equal job.
TEST(ReceiptJobForm, CarriesTheIntentStrictlyAndThePassword) {
  // No requisites here, so the written text has no requisites key at all.
  const ReceiptJob job{testing::valid_intent(), ReceiptAction::Resume, Secret(std::string_view("30")), std::nullopt};
  const Secret text = json::to_secret_json(job);
  const std::string intent = encode_intent(job.intent).value();
  EXPECT_EQ(text.view(), R"({"intent":)" + intent + R"(,"action":"Resume","password":"30"})");
  const auto back = json::from_json_bytes<ReceiptJob>(text.view());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, job);

  // The typed requisites of a printed receipt travel with the job.
  const ReceiptJob typed{testing::valid_intent(), ReceiptAction::Resume, Secret(std::string_view("30")),
                         PrintedRequisites{"0352612345", 4}};
  // Requisites are written last, as an object with fiscal_sign then shift_number.
  const Secret typed_text = json::to_secret_json(typed);
  EXPECT_EQ(typed_text.view(), R"({"intent":)" + intent +
                                   R"(,"action":"Resume","password":"30","requisites":{"fiscal_sign":"0352612345",)"
                                   R"("shift_number":4}})");
  EXPECT_EQ(json::from_json_bytes<ReceiptJob>(typed_text.view()).value(), typed);

  // Requisites without their shift number, or given twice, are refused.
  const std::string shift_missing = R"(,"action":"Resume","password":"","requisites":{"fiscal_sign":"1"}})";
  // Each broken text is the encoded intent followed by a changed tail, so only the part after the
  // intent differs from a valid job.
  EXPECT_FALSE(json::from_json_bytes<ReceiptJob>(R"({"intent":)" + intent + shift_missing).has_value());
  const std::string twice = R"(,"action":"Resume","password":"","requisites":{"fiscal_sign":"1","shift_number":1},)"
                            R"("requisites":{"fiscal_sign":"1","shift_number":1}})";
  EXPECT_FALSE(json::from_json_bytes<ReceiptJob>(R"({"intent":)" + intent + twice).has_value());

  // The array form of three values, the action in its one-key form; a fourth value is refused.
  EXPECT_TRUE(json::from_json_bytes<ReceiptJob>("[" + intent + R"(,{"Ack":null},""])").has_value());
  EXPECT_FALSE(json::from_json_bytes<ReceiptJob>("[" + intent + R"(,{"Ack":null},"",1])").has_value());
  // Unknown keys are skipped beside the intent, refused inside it.
  EXPECT_TRUE(json::from_json_bytes<ReceiptJob>(R"({"x":[],"intent":)" + intent + R"(,"action":"Ack","password":""})")
                  .has_value());
  // Inserting after the opening brace makes an unknown key the intent object's first member. The
  // intent is read strictly, so the whole job is refused even though top-level unknown keys are
  // skipped.
  std::string loose_intent = intent;
  loose_intent.insert(1, R"("x":1,)");
  EXPECT_FALSE(json::from_json_bytes<ReceiptJob>(R"({"intent":)" + loose_intent + R"(,"action":"Ack","password":""})")
                   .has_value());
  // The password key is required even when the password would be empty.
  EXPECT_FALSE(json::from_json_bytes<ReceiptJob>(R"({"intent":)" + intent + R"(,"action":"Ack"})").has_value());
}

}  // namespace
}  // namespace brovik::checkout
