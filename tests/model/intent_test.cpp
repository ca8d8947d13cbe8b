/*
 * Checks encode_intent and Intent's JSON reading. The encoding of valid_intent is pinned byte for
 * byte, and an intent with text that needs escaping must survive reading and writing unchanged.
 * The reading cases build variants of the fixed object from its thirteen key and value pieces.
 * Each variant is either an object or, without keys, a positional array. They check that every key
 * is required, that no other key is allowed, and that each value has a fixed shape.
 */
#include "model/intent.hpp"

#include <gtest/gtest.h>

#include "model/intent_fixture.hpp"
#include "model/json/json.hpp"
#include "model/read_both.hpp"

namespace brovik {
namespace {

using testing::read_both;
using testing::valid_intent;

// The receipt job compares a digest of these bytes across runs: they must never change.
TEST(EncodeIntent, BytesOfAFixedIntent) {
  // The expected bytes show the keys in a fixed order, empty optionals as null, and empty lists as
  // []. They also show the configuration's defaults, such as com 1 and baud 115200.
  EXPECT_EQ(encode_intent(valid_intent()).value(),
            R"({"operation_id":"0123456789abcdef0123456789abcdef","client_id":1,"user_id":2,"warehouse_id":3,)"
            R"("organization_id":4,"seller_inn":"7707083893","created_at":1700000000,"draft":{"lines":[)"
            R"({"product":{"id":10,"name":"Футболка","article":"A-10","barcodes":[],"reference_price_minor":15000,)"
            R"("image_url":null,"details":{"brand_id":null,"marked":false,"organization_id":4,"family_id":null,)"
            R"("variant_group_id":null,"category_id":null,"size":"M","color":"","attributes":[]}},"quantity":2},)"
            R"({"product":{"id":11,"name":"Носки","article":"A-11","barcodes":[],"reference_price_minor":500,)"
            R"("image_url":null,"details":{"brand_id":null,"marked":false,"organization_id":4,"family_id":null,)"
            R"("variant_group_id":null,"category_id":null,"size":"M","color":"","attributes":[]}},"quantity":1}],)"
            R"("customer":null},"total_minor":30500,"tender":"Cash","received_minor":50000,)"
            R"("config":{"kind":"Atol","serial":"00106707128553","library":"/opt/atol/libfptr10.so","com":1,)"
            R"("baud":115200,"host":"192.168.1.100","service_port":8088,"cashier":"Иванова А.","cashier_inn":""},)"
            R"("settings":{"system":"SimplifiedIncome","vat":"None","card_prices_rub":true}})");
}

TEST(EncodeIntent, ReadingBackAndWritingAgainGivesTheSameBytes) {
  Intent in = valid_intent();
  // The quotes, the no-break space and the backslash exercise the writer's escaping. Reading back
  // must give an equal intent, and writing again must give the same bytes.
  in.draft.customer = Customer{5, "Анна \"Ли\"", "+7\u00A0900", "a@b"};
  in.draft.lines[0].product.details.attributes = {{"Цвет", "синий\\голубой"}};
  const std::string bytes = encode_intent(in).value();
  const auto back = read_both<Intent>(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, in);
  EXPECT_EQ(encode_intent(*back).value(), bytes);
}

// The thirteen pieces of the fixed intent's object, to build variants of it.
std::vector<std::pair<std::string, std::string>> intent_pieces() {
  // draft, config and settings come from to_json, so object_of over all the pieces reads back as
  // valid_intent; EveryKeyIsRequired checks this first.
  const Intent in = valid_intent();
  return {{"operation_id", R"("0123456789abcdef0123456789abcdef")"},
          {"client_id", "1"},
          {"user_id", "2"},
          {"warehouse_id", "3"},
          {"organization_id", "4"},
          {"seller_inn", R"("7707083893")"},
          {"created_at", "1700000000"},
          {"draft", json::to_json(in.draft).value()},
          {"total_minor", "30500"},
          {"tender", R"("Cash")"},
          {"received_minor", "50000"},
          {"config", json::to_json(in.config).value()},
          {"settings", json::to_json(in.settings).value()}};
}

std::string object_of(const std::vector<std::pair<std::string, std::string>>& pieces) {
  std::string s = "{";
  // A comma goes before every key but the first, which is known by s holding more than the opening
  // brace.
  for (const auto& [key, value] : pieces) s += (s.size() > 1 ? ",\"" : "\"") + key + "\":" + value;
  return s + "}";
}

std::string array_of(const std::vector<std::pair<std::string, std::string>>& pieces) {
  std::string s = "[";
  // Keys are dropped because the array form is positional, in the order of the pieces.
  for (const auto& piece : pieces) s += (s.size() > 1 ? "," : "") + piece.second;
  return s + "]";
}

TEST(IntentJson, EveryKeyIsRequired) {
  const auto pieces = intent_pieces();
  ASSERT_EQ(read_both<Intent>(object_of(pieces)), valid_intent());
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    SCOPED_TRACE(pieces[i].first);
    auto without = pieces;
    // Each of the thirteen keys is removed in turn, and every shortened object must be refused.
    without.erase(without.begin() + static_cast<std::ptrdiff_t>(i));
    EXPECT_FALSE(read_both<Intent>(object_of(without)));
  }
}

TEST(IntentJson, ReadingRules) {
  const auto pieces = intent_pieces();
  // with replaces the value of one key and keeps its place, so only that value differs from the
  // fixture.
  const auto with = [&](std::string_view key, std::string value) {
    auto p = pieces;
    for (auto& piece : p)
      if (piece.first == key) piece.second = std::move(value);
    return p;
  };
  auto reversed = pieces;
  std::reverse(reversed.begin(), reversed.end());
  auto extra = pieces;
  extra.emplace_back("note", "null");
  auto twice = pieces;
  twice.emplace_back("tender", R"("Cash")");
  auto short_array = pieces;
  short_array.pop_back();
  auto long_array = pieces;
  // array_of ignores keys, so the empty key never shows; long_array only serves as an array of
  // fourteen.
  long_array.emplace_back("", "null");
  struct Case {
    std::string name, input;
    bool ok;
  };
  // Tender reads as its exact name, or as a one-key object whose value is null. Card reads,
  // although the check refuses it. config as {} falls back to its defaults, but an unknown key is
  // refused. draft reads as a one-element array, and a negative total reads. An exponent, an id
  // outside 0..2^64-1 or a wrong type does not read.
  const Case cases[] = {
      {"keys in reverse order", object_of(reversed), true},
      {"an additional key", object_of(extra), false},
      {"a key twice", object_of(twice), false},
      {"array of 13", array_of(pieces), true},
      {"array of 12", array_of(short_array), false},
      {"array of 14", array_of(long_array), false},
      {"tender as one-key object", object_of(with("tender", R"({"Cash":null})")), true},
      {"tender object with the value 1", object_of(with("tender", R"({"Cash":1})")), false},
      {"tender object with a second key", object_of(with("tender", R"({"Cash":null,"Card":null})")), false},
      {"tender in lower case", object_of(with("tender", R"("cash")")), false},
      {"card reads (the check refuses it)", object_of(with("tender", R"("Card")")), true},
      {"config as {} reads as the default", object_of(with("config", "{}")), true},
      {"config with a tenth key", object_of(with("config", R"({"speed":1})")), false},
      {"settings with an extra key", object_of(with("settings", R"({"x":null})")), false},
      {"draft as one-element array", object_of(with("draft", "[[]]")), true},
      {"draft null", object_of(with("draft", "null")), false},
      {"negative total reads", object_of(with("total_minor", "-5")), true},
      {"total with an exponent", object_of(with("total_minor", "3e4")), false},
      {"client id 2^64", object_of(with("client_id", "18446744073709551616")), false},
      {"client id -1", object_of(with("client_id", "-1")), false},
      {"operation id as number", object_of(with("operation_id", "1")), false},
      {"created_at as text", object_of(with("created_at", R"("1700000000")")), false},
      {"a string is no intent", R"("intent")", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_both<Intent>(c.input).has_value(), c.ok);
  }
  // The refusal of a short array must name the struct and its element count.
  EXPECT_NE(testing::read_error<Intent>(array_of(short_array)).find("struct Intent with 13 elements"), std::string::npos);
}

// The receipt job reads its intent from bytes: a broken sequence deep inside is refused there.
TEST(IntentJson, ByteReaderRefusesInvalidUtf8Anywhere) {
  std::string bytes = encode_intent(valid_intent()).value();
  const std::size_t name = bytes.find("Носки");
  ASSERT_NE(name, std::string::npos);
  // The untouched bytes read first, so the refusal below comes from the one changed byte.
  ASSERT_TRUE(json::from_json_bytes<Intent>(bytes));
  bytes[name + 1] = '\x28';  // the lead byte of "Н" now stands before an ASCII byte
  EXPECT_FALSE(json::from_json_bytes<Intent>(bytes));
}

TEST(CheckoutPhaseJson, BareNameInQuotesReads) {
  // Enum names match exactly, case included, and enum_name gives the same spelling back.
  EXPECT_EQ(read_both<CheckoutPhase>(R"("FiscalPending")"), CheckoutPhase::FiscalPending);
  EXPECT_EQ(read_both<CheckoutPhase>(R"("canceled")"), std::nullopt);
  EXPECT_EQ(json::enum_name(CheckoutPhase::Canceled), "Canceled");
}

}  // namespace
}  // namespace brovik
