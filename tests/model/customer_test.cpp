/*
 * Checks Customer's JSON form and validate_customer. Writing gives the keys id, name, phone and
 * email in that order. Reading takes either an object with those keys in any order or an array of
 * exactly four values in that order. The reading cases go through read_both, and from_json_bytes
 * is also tried on its own against broken UTF-8. The validation cases cover byte-length limits,
 * blank names, control characters and the shape of the e-mail, and every refusal must carry
 * text::invalid_customer.
 */
#include "model/customer.hpp"

#include <gtest/gtest.h>

#include <string>

#include "model/json/json.hpp"
#include "model/read_both.hpp"
#include "model/texts.hpp"

namespace brovik {
namespace {

using testing::read_both;

// The expected text keeps Cyrillic as raw UTF-8 and escapes only the inner quotes, and reading it
// back must give a customer equal to c.
TEST(CustomerJson, WritesKeysInOrderAndReadsBack) {
  const Customer c{7, "Анна \"А\"", "+7 (900) 000-00-00", "anna@example.ru"};
  const std::string text = json::to_json(c).value();
  EXPECT_EQ(text, R"({"id":7,"name":"Анна \"А\"","phone":"+7 (900) 000-00-00","email":"anna@example.ru"})");
  EXPECT_EQ(read_both<Customer>(text), c);
}

// An object may list its keys in any order and carry further keys of any shape, which are skipped.
// A missing or repeated key, a null, or a value of the wrong type refuses the record. The id must
// be a whole number from 0 to 2^64-1. An array must hold exactly four elements with no trailing
// comma.
TEST(CustomerJson, ReadingRules) {
  struct Case {
    std::string_view name, input;
    std::optional<Customer> value;
  };
  const Customer ann{1, "Ann", "1", "a@b"};
  const Case cases[] = {
      {"keys reversed, further numeric key", R"({"email":"a@b","phone":"1","x":5,"name":"Ann","id":1})", ann},
      {"further key of any shape", R"({"id":1,"name":"Ann","phone":"1","email":"a@b","x":{"y":[null]}})", ann},
      {"email missing", R"({"id":1,"name":"Ann","phone":"1"})", std::nullopt},
      {"id -1", R"({"id":-1,"name":"Ann","phone":"1","email":"a@b"})", std::nullopt},
      {"id 1.5", R"({"id":1.5,"name":"Ann","phone":"1","email":"a@b"})", std::nullopt},
      {"id as string", R"({"id":"1","name":"Ann","phone":"1","email":"a@b"})", std::nullopt},
      {"name null", R"({"id":1,"name":null,"phone":"1","email":"a@b"})", std::nullopt},
      {"id twice", R"({"id":1,"id":1,"name":"Ann","phone":"1","email":"a@b"})", std::nullopt},
      {"largest id", R"({"id":18446744073709551615,"name":"","phone":"","email":""})",
       Customer{18446744073709551615u, "", "", ""}},
      {"array of four", R"([1,"Ann","1","a@b"])", ann},
      {"array of three", R"([1,"Ann","1"])", std::nullopt},
      {"array of five", R"([1,"Ann","1","a@b",null])", std::nullopt},
      {"comma after the fourth", R"([1,"Ann","1","a@b",])", std::nullopt},
      {"a number is no customer", "5", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_both<Customer>(c.input), c.value);
  }
  // The refusal of a short array must name the struct and its element count, and the refusal of a
  // wrong kind of value must still name the struct.
  EXPECT_NE(testing::read_error<Customer>(R"([1,"Ann"])").find("struct Customer with 4 elements"), std::string::npos);
  EXPECT_NE(testing::read_error<Customer>("true").find("struct Customer"), std::string::npos);
}

TEST(CustomerJson, ByteReaderAloneRefusesInvalidUtf8) {
  // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is no continuation byte, so the name is not
  // valid UTF-8.
  const std::string input = "{\"id\":1,\"name\":\"\xC3\x28\",\"phone\":\"\",\"email\":\"\"}";
  EXPECT_FALSE(json::from_json_bytes<Customer>(input).has_value());
}

// Name, phone and e-mail are measured in bytes before any trimming, with limits of 256, 32 and
// 100. A name must hold more than whitespace, and U+3000 and U+00A0 count as whitespace here, yet
// U+00A0 is allowed inside a name or a phone. C0 controls, DEL and C1 controls are refused in any
// field, even a leading tab that trimming would drop. An e-mail is either empty or holds an at
// sign and no space. The id is not examined.
TEST(CustomerCheck, Rules) {
  struct Case {
    std::string_view what;
    Customer customer;
    bool ok;
  };
  const std::string a256(256, 'a');
  const Case cases[] = {
      {"plain", {1, "Анна", "+7 900", "anna@example.ru"}, true},
      {"name of 256 bytes", {1, a256, "", ""}, true},
      {"name of 257 bytes", {1, a256 + "b", "", ""}, false},
      {"257 bytes even when trimming would bring it under", {1, " " + a256, "", ""}, false},
      {"128 Cyrillic letters are 256 bytes", {1, [] { std::string s; for (int i = 0; i < 128; ++i) s += "ж"; return s; }(), "", ""}, true},
      {"empty name", {1, "", "", ""}, false},
      {"only spaces", {1, "   ", "", ""}, false},
      {"only ideographic space U+3000", {1, "\u3000\u3000", "", ""}, false},
      {"only no-break space U+00A0", {1, "\u00A0", "", ""}, false},
      {"no-break space inside the name", {1, "Анна\u00A0Ли", "", ""}, true},
      {"leading tab, although trimming would remove it", {1, "\tАнна", "", ""}, false},
      {"line feed in the phone", {1, "Анна", "1\n2", ""}, false},
      {"DEL in the name", {1, "An\x7Fna", "", ""}, false},
      {"U+0085 in the e-mail", {1, "Анна", "", "a@b\u0085"}, false},
      {"U+009F in the phone", {1, "Анна", "\u009F", ""}, false},
      {"U+00A0 in the phone", {1, "Анна", "\u00A0", ""}, true},
      {"not UTF-8", {1, "An\xC3\x28na", "", ""}, false},
      {"phone of 32 bytes", {1, "A", std::string(32, '1'), ""}, true},
      {"phone of 33 bytes", {1, "A", std::string(33, '1'), ""}, false},
      {"phone of any characters", {1, "A", "+7 (ABC) 12-34", ""}, true},
      {"e-mail of 100 bytes", {1, "A", "", std::string(98, 'e') + "@x"}, true},
      {"e-mail of 101 bytes", {1, "A", "", std::string(99, 'e') + "@x"}, false},
      {"empty e-mail", {1, "A", "", ""}, true},
      {"e-mail only an at sign", {1, "A", "", "@"}, true},
      {"e-mail without an at sign", {1, "A", "", "anna.example.ru"}, false},
      {"e-mail with a space inside", {1, "A", "", "an na@x"}, false},
      {"e-mail with a leading space", {1, "A", "", " anna@x"}, false},
      {"e-mail with a trailing space", {1, "A", "", "anna@x "}, false},
      {"identifier not examined", {0, "A", "", ""}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = validate_customer(c.customer);
    EXPECT_EQ(r.has_value(), c.ok);
    if (!r) {
      EXPECT_EQ(r.error(), text::invalid_customer);
    }
  }
}

}  // namespace
}  // namespace brovik
