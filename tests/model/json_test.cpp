/*
 * Tests the JSON layer end to end by giving test-local types EnumSpec, RecordSpec and TaggedSpec
 * specializations, then running to_json, from_json_text, from_json_bytes and valid_utf8 over them.
 * Each spec sets a record's name, its fields in order and how it treats unknown keys, and the
 * tests check both the written text and which inputs each reader accepts. Most reading checks go
 * through reads, which runs both readers and expects the same verdict, so one case covers both
 * paths. Cases are kept in tables of input and expected result, with SCOPED_TRACE naming the case
 * that fails.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "model/json/json.hpp"

namespace brovik::json {
namespace {

enum class Tender { Cash, Card };

// Main record for the reading tests. id is required, note is optional and count is defaulted, so a
// missing count keeps 7 while a missing id fails the read. The defaulted equality lets a case
// compare whole records.
struct Sample {
  std::uint64_t id = 0;
  std::optional<std::string> note;
  std::int64_t count = 7;
  friend bool operator==(const Sample&, const Sample&) = default;
};

// Record whose spec rejects unknown keys; it is used to check that the error message names the
// offending key.
struct Strict {
  std::string name;
};

// Alternative with no fields, so its object form holds only the tag.
struct ListJob {
  friend bool operator==(const ListJob&, const ListJob&) = default;
};
struct PrintJob {
  std::string printer;
  std::uint16_t copies = 0;
  friend bool operator==(const PrintJob&, const PrintJob&) = default;
};
using Job = std::variant<ListJob, PrintJob>;

// Record whose spec passes unknown keys to its hooks. extra keeps each such key with its parsed
// value, in the order the keys were read.
struct Keeper {
  std::string id;
  std::vector<std::pair<std::string, JsonValue>> extra;
};

}  // namespace

// Each enumerator maps to the exact text that is read and written. Matching is case-sensitive, so
// "cash" fails.
template <>
struct EnumSpec<Tender> {
  static constexpr std::string_view name = "Tender";
  static constexpr std::array names{std::pair{Tender::Cash, std::string_view("Cash")},
                                    std::pair{Tender::Card, std::string_view("Card")}};
};
// The field order in the tuple sets both the write order and the positions of the array form, so
// [9,"n",3] fills id, note and count. Skip lets unknown keys through, but their values are still
// parsed and checked.
template <>
struct RecordSpec<Sample> {
  static constexpr std::string_view name = "Sample";
  static constexpr UnknownKeys unknown = UnknownKeys::Skip;
  static constexpr auto fields = std::tuple{required("id", &Sample::id), optional("note", &Sample::note),
                                            defaulted("count", &Sample::count)};
};
// Reject turns any key outside fields into an error that names the key.
template <>
struct RecordSpec<Strict> {
  static constexpr std::string_view name = "Strict";
  static constexpr UnknownKeys unknown = UnknownKeys::Reject;
  static constexpr auto fields = std::tuple{required("name", &Strict::name)};
};
// Both alternatives' names begin with "variant Job::". ListJob skips unknown keys while PrintJob
// rejects them, so an extra key fails only under the Print tag.
template <>
struct RecordSpec<ListJob> {
  static constexpr std::string_view name = "variant Job::List";
  static constexpr UnknownKeys unknown = UnknownKeys::Skip;
  static constexpr auto fields = std::tuple{};
};
template <>
struct RecordSpec<PrintJob> {
  static constexpr std::string_view name = "variant Job::Print";
  static constexpr UnknownKeys unknown = UnknownKeys::Reject;
  static constexpr auto fields = std::tuple{required("printer", &PrintJob::printer), required("copies", &PrintJob::copies)};
};
// The tag key is "action", and names match the variant's alternatives by position: "List" selects
// ListJob and "Print" selects PrintJob.
template <>
struct TaggedSpec<Job> {
  static constexpr std::string_view tag = "action";
  static constexpr std::array<std::string_view, 2> names{"List", "Print"};
};
// Hook sends each unknown key to read_unknown, and write_extra = true makes the writer call
// write_extra after the declared fields.
template <>
struct RecordSpec<Keeper> {
  static constexpr std::string_view name = "Keeper";
  static constexpr UnknownKeys unknown = UnknownKeys::Hook;
  static constexpr Hooks hooks{.write_extra = true};
  static constexpr auto fields = std::tuple{required("id", &Keeper::id)};
  template <class R>
  static bool read_unknown(R& r, Keeper& k, std::string_view key) {
    auto& e = k.extra.emplace_back(std::string(key), JsonValue{});
    return read_value(r, e.second);
  }
  template <class W>
  static void write_extra(W& w, const Keeper& k) {
    for (const auto& [key, value] : k.extra) {
      // Each pair starts with a comma because the required id has already been written, so the
      // object already holds a member. Keys go through string() so that they are escaped.
      w.raw(",");
      w.string(key);
      w.raw(":");
      write_value(w, value);
    }
  }
};

namespace {

// Every input goes through both readers; they must agree unless the input is invalid UTF-8.
template <class T>
bool reads(std::string_view input) {
  // Returns the byte reader's verdict. The EXPECT records a disagreement between the readers
  // without stopping the test.
  const bool bytes = from_json_bytes<T>(input).has_value();
  const bool text = from_json_text<T>(input).has_value();
  EXPECT_EQ(bytes, text) << input;
  return bytes;
}

TEST(JsonFloat, WritesShortestRoundTripForm) {
  struct Case {
    double value;
    std::string_view written;
  };
  // Whole values keep a trailing ".0". Plain form runs from 0.00001 up to 1e15, while 0.000001 and
  // 1e16 switch to exponent form. NaN and infinity are written as null.
  const Case cases[] = {
      {1.0, "1.0"},
      {100.0, "100.0"},
      {0.5, "0.5"},
      {123.456, "123.456"},
      {0.00001, "0.00001"},
      {0.000001, "1e-6"},
      {0.00000015, "1.5e-7"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e+16"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {std::numeric_limits<double>::denorm_min(), "5e-324"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {-2.5, "-2.5"},
      {std::nan(""), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    EXPECT_EQ(to_json(c.value).value(), c.written);
    // NaN and infinity are not read back, because their written form is null.
    if (std::isfinite(c.value)) {
      const auto back = from_json_text<double>(c.written);
      ASSERT_TRUE(back.has_value());
      // -0.0 == 0.0 is true, so the sign of zero is checked only through the written text "-0.0"
      // above.
      EXPECT_EQ(*back, c.value);
    }
  }
}

TEST(JsonFloat, TooSmallReadsAsNearestAndTooLargeFails) {
  // Underflow rounds to the nearest double, here zero, and keeps the sign. Overflow is an error
  // instead of infinity.
  EXPECT_EQ(from_json_text<double>("1e-400").value(), 0.0);
  EXPECT_EQ(from_json_text<double>("4.9e-324").value(), std::numeric_limits<double>::denorm_min());
  EXPECT_TRUE(std::signbit(from_json_text<double>("-1e-400").value()));
  EXPECT_FALSE(from_json_text<double>("1e400").has_value());
  EXPECT_FALSE(from_json_text<double>("-1e400").has_value());
  // A skipped number obeys the same rule.
  EXPECT_FALSE(reads<Sample>(R"({"id":1,"x":1e400})"));
  EXPECT_TRUE(reads<Sample>(R"({"id":1,"x":1e-400})"));
}

TEST(JsonFloat, UnderflowAndOverflowAtTheirBoundaries) {
  const double tiny = std::numeric_limits<double>::denorm_min();
  struct Case {
    std::string_view text;
    std::optional<double> value;
  };
  // Mantissa and exponent are combined before rounding. 0.000024e-319 and 24000e-328 are both
  // 2.4e-324 and go to zero. 0.00001e314 is 1e309 and overflows, and 179769313486231590000e288 is
  // 1.7976931348623159e308, past the largest double. Exponents of 23 digits must neither wrap
  // around nor break parsing.
  const Case cases[] = {
      {"2.5e-324", tiny},  // just above half the smallest subnormal rounds up to it
      {"2.4e-324", 0.0},   // just below rounds to zero
      {"-2.4e-324", -0.0},
      {"0.000024e-319", 0.0},
      {"24000e-328", 0.0},
      {"1e-99999999999999999999999", 0.0},
      {"1.7976931348623157e308", std::numeric_limits<double>::max()},
      {"1.7976931348623159e308", std::nullopt},
      {"0.00001e314", std::nullopt},
      {"179769313486231590000e288", std::nullopt},
      {"1e99999999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto read = from_json_text<double>(c.text);
    ASSERT_EQ(read.has_value(), c.value.has_value());
    if (!c.value) continue;
    EXPECT_EQ(*read, *c.value);
    // The sign is compared on its own because 0.0 and -0.0 are equal.
    EXPECT_EQ(std::signbit(*read), std::signbit(*c.value));
  }
}

TEST(JsonText, EscapesExactlyTheBytesThatNeedIt) {
  const std::string text = std::string("q\"b\\t\tn\n") + '\x01' + '\x1b' + '\x1f' + '\x7f' + "/Ж";
  EXPECT_EQ(to_json(text).value(), "\"q\\\"b\\\\t\\tn\\n\\u0001\\u001b\\u001f\x7f/Ж\"");
  // Backspace, form feed and carriage return use their two-character escapes.
  EXPECT_EQ(to_json(std::string("\b\f\r")).value(), R"("\b\f\r")");
  // The escaped text reads back byte for byte through the UTF-8-checking reader.
  EXPECT_EQ(from_json_bytes<std::string>(to_json(text).value()).value(), text);
}

TEST(JsonText, DecodesEscapesAndSurrogatePairs) {
  struct Case {
    std::string_view input;
    std::optional<std::string_view> value;
  };
  const Case cases[] = {
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
      {R"("a\u0416b")", "aЖb"},
      {R"("\/\"\\\b\f\n\r\t")", "/\"\\\b\f\n\r\t"},
      {R"("\ud83d")", std::nullopt},
      {R"("\ude00")", std::nullopt},
      {R"("\ud83d\u0041")", std::nullopt},
      {R"("\ud83dx")", std::nullopt},
      {R"("\x")", std::nullopt},
      {R"("\u12")", std::nullopt},
      {"\"a\x01\"", std::nullopt},
      {"\"open", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const auto got = from_json_bytes<std::string>(c.input);
    ASSERT_EQ(got.has_value(), c.value.has_value());
    if (c.value) {
      EXPECT_EQ(*got, *c.value);
    }
    // Here the text reader only has to agree on success, not on the decoded bytes.
    EXPECT_EQ(from_json_text<std::string>(c.input).has_value(), c.value.has_value());
  }
  // \ud83d\ude00 is written back as its four UTF-8 bytes.
  EXPECT_EQ(to_json(from_json_bytes<std::string>(R"("\ud83d\ude00")").value()).value(), "\"\xF0\x9F\x98\x80\"");
}

TEST(JsonText, ByteReaderRefusesInvalidUtf8) {
  // The cases cover a bad continuation byte, an overlong form, an encoded surrogate, a code point
  // above U+10FFFF, and 0xFF after an escape.
  for (std::string_view bad : {"\"\xC3\x28\"", "\"\xC0\xAF\"", "\"\xED\xA0\x80\"", "\"\xF4\x90\x80\x80\"", "\"a\\n\xFF\""}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(from_json_bytes<std::string>(bad).has_value());
  }
  // Valid Cyrillic text passes the same check.
  EXPECT_TRUE(from_json_bytes<std::string>("\"Привет\"").has_value());
}

TEST(JsonText, Utf8CheckOverLongRuns) {
  // Runs long enough for the eight-byte paths, with the fault at every alignment.
  struct Case {
    std::string_view name;
    std::string bytes;
    bool ok;
  };
  // Eight two-byte letters make zh 16 bytes long.
  const std::string zh = "ЖЖЖЖЖЖЖЖ";
  const Case cases[] = {
      {"Cyrillic", zh + "a" + zh, true},
      {"four-byte", zh + "\xF0\x9F\x98\x80" + zh, true},
      {"overlong C1 in a pair", "ЖЖЖ\xC1\x81ЖЖ", false},
      {"overlong C0 after one byte", "aЖЖЖ\xC0\x80ЖЖ", false},
      {"lead then ASCII", "ЖЖ\xD0\x41ЖЖЖЖ", false},
      {"truncated at the end", zh + "\xD0", false},
      {"lone continuation", "ЖЖЖЖ\x80ЖЖЖ", false},
      {"surrogate", zh + "\xED\xA0\x80", false},
      {"above U+10FFFF", zh + "\xF4\x90\x80\x80", false},
      {"overlong three-byte", zh + "\xE0\x80\xAF", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // valid_utf8 and the byte reader must reach the same verdict on every run.
    EXPECT_EQ(valid_utf8(c.bytes), c.ok);
    EXPECT_EQ(from_json_bytes<std::string>("\"" + c.bytes + "\"").has_value(), c.ok);
  }
}

TEST(JsonText, StringEndsWhereverTheyFallInTheInput) {
  // The ends of strings and the bytes that stop a plain run, at every place in and around the
  // blocks the scan takes, with the string at the very end of the input and followed by more.
  for (std::size_t before = 0; before < 40; ++before) {
    // before runs from 0 to 39 and after from 0 to 2, so every end point is tried at every offset
    // over several blocks.
    for (std::size_t after = 0; after < 3; ++after) {
      SCOPED_TRACE(::testing::Message() << before << " bytes before, " << after << " after");
      const std::string plain(before, 'a');
      const std::string rest(after, 'b');
      const std::string cyrillic = plain + "Ж" + rest;
      EXPECT_EQ(from_json_bytes<std::string>("\"" + plain + "\"").value(), plain);
      EXPECT_EQ(from_json_bytes<std::vector<std::string>>("[\"" + plain + "\",\"" + rest + "\"]").value(),
                (std::vector<std::string>{plain, rest}));
      EXPECT_EQ(from_json_bytes<std::string>("\"" + cyrillic + "\"").value(), cyrillic);
      // An escape in the middle of a plain run must be decoded in place.
      EXPECT_EQ(from_json_bytes<std::string>("\"" + plain + "\\n" + rest + "\"").value(), plain + "\n" + rest);
      // A raw control byte and a missing closing quote must fail in both readers. The lone lead
      // byte 0xD0 is given only to the byte reader, because it is invalid UTF-8.
      EXPECT_FALSE(reads<std::string>("\"" + plain + '\x01' + rest + "\""));
      EXPECT_FALSE(reads<std::string>("\"" + plain + rest));
      EXPECT_FALSE(from_json_bytes<std::string>("\"" + plain + "\xD0" + rest + "\"").has_value());
      // The writer must find and escape a quote at any offset.
      EXPECT_EQ(to_json(plain + "\"" + rest).value(), "\"" + plain + "\\\"" + rest + "\"");
    }
  }
}

TEST(JsonText, Utf8CheckWhereverASequenceFalls) {
  // Every sequence at every place of a run of ASCII and two-byte letters, across the blocks
  // the check takes and at the end of the text.
  struct Case {
    std::string_view name, sequence;
    bool ok;
  };
  const Case cases[] = {
      {"two-byte", "Ж", true},
      {"degree sign", "\xC2\xB0", true},
      {"three-byte", "\xE2\x84\x96", true},
      {"four-byte", "\xF0\x9F\x98\x80", true},
      {"lead then ASCII", "\xD0\x41", false},
      {"lone continuation", "\x80", false},
      {"overlong two-byte", "\xC1\x81", false},
      {"lead C0", "\xC0\x80", false},
      {"two leads", "\xD0\xD0\x96", false},
      {"three-byte cut short", "\xE2\x84", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false},
      {"byte F5", "\xF5\x80\x80\x80", false},
  };
  for (const auto& c : cases) {
    for (std::size_t letters = 0; letters < 20; ++letters) {
      // head grows by a whole filler at a time, so its length is the smallest multiple of the
      // filler's size that is at least letters. With "ЖЖ" (4 bytes) and letters 5, head is 8
      // bytes; with letters 0 it stays empty.
      for (const std::string_view filler : {"a", "ЖЖ", "Жa"}) {
        std::string head;
        while (head.size() < letters) head += filler;
        // The tails place the sequence at the very end, before a two-byte letter, before a long
        // ASCII run and before a long run of two-byte letters.
        for (const std::string_view tail : {"", "Ж", "abcdefghijklmnopqrstuvwxyz", "ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ"}) {
          const std::string bytes = head + std::string(c.sequence) + std::string(tail);
          SCOPED_TRACE(::testing::Message() << c.name << " after " << head.size() << " bytes, then " << tail.size());
          EXPECT_EQ(valid_utf8(bytes), c.ok);
        }
      }
    }
  }
}

// Checks one integer type: 0 reads, the maximum survives a round trip, the next value fails, and
// -1 reads only when the type is signed.
template <class T>
void expect_integer_kind(std::string_view max, std::string_view next, bool is_signed) {
  SCOPED_TRACE(max);
  EXPECT_TRUE(reads<T>("0"));
  // Comparing the written text proves the maximum is kept exactly; 18446744073709551615, for
  // example, has no exact double.
  EXPECT_EQ(to_json(from_json_text<T>(max).value()).value(), max);
  EXPECT_FALSE(reads<T>(next));
  EXPECT_EQ(reads<T>("-1"), is_signed);
  // Whole-valued floats such as 1.0 and 1e2, negative zero, leading zeros and quoted numbers are
  // all refused, so an integer accepts only plain integer text.
  for (std::string_view bad : {"1.0", "1e2", "-0", "01", "\"5\"", "null", "true", "[]"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(reads<T>(bad));
  }
}

TEST(JsonInteger, EveryKindReadsItsBoundsAndRefusesTheRest) {
  expect_integer_kind<std::uint16_t>("65535", "65536", false);
  expect_integer_kind<std::uint32_t>("4294967295", "4294967296", false);
  expect_integer_kind<std::uint64_t>("18446744073709551615", "18446744073709551616", false);
  expect_integer_kind<std::int64_t>("9223372036854775807", "9223372036854775808", true);
  // INT64_MIN reads although its magnitude is one more than INT64_MAX, and the value just below it
  // fails.
  EXPECT_EQ(from_json_text<std::int64_t>("-9223372036854775808").value(), INT64_MIN);
  EXPECT_FALSE(reads<std::int64_t>("-9223372036854775809"));
}

TEST(JsonNumberClass, KeepsTheClassItsTextShows) {
  using C = JsonNumber::Class;
  struct Case {
    std::string_view input;
    C cls;
  };
  // The class follows the value, not the digit count. 10000000000000000000 and 9999999999999999999
  // fit in uint64 and stay Unsigned, while 99999999999999999999 and 100000000000000000000 do not
  // and become Float. -0, fractions and negatives below INT64_MIN are also Float.
  const Case cases[] = {{"18446744073709551615", C::Unsigned}, {"-1", C::Negative}, {"-0", C::Float},
                        {"18446744073709551616", C::Float},    {"1.5", C::Float},   {"-9223372036854775809", C::Float},
                        {"9999999999999999999", C::Unsigned},  {"10000000000000000000", C::Unsigned},
                        {"99999999999999999999", C::Float},    {"100000000000000000000", C::Float},
                        {"-10000000000000000000", C::Float},   {"0", C::Unsigned}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(from_json_text<JsonNumber>(c.input).value().cls, c.cls);
  }
  EXPECT_EQ(from_json_text<std::uint64_t>("10000000000000000000").value(), 10'000'000'000'000'000'000u);
  EXPECT_EQ(from_json_text<std::uint64_t>("9999999999999999999").value(), 9'999'999'999'999'999'999u);
  // 99999999999999999999 read as a double rounds to 1e20.
  EXPECT_EQ(from_json_text<double>("99999999999999999999").value(), 1e20);
}

TEST(JsonWhole, WhiteSpaceAndTrailingBytes) {
  struct Case {
    std::string_view input;
    bool ok;
  };
  // Only space, tab, CR and LF count as white space around the value. A byte-order mark, a form
  // feed, empty input and trailing text all fail.
  const Case cases[] = {
      {" \t\r\n5 \n", true}, {"5 x", false}, {"", false}, {"  ", false},
      {"\xEF\xBB\xBF" "5", false}, {"5\f", false}, {"[1,2]", true}, {"[1,]", false}, {"[1 2]", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(reads<JsonValue>(c.input), c.ok);
  }
}

TEST(JsonError, CarriesLineAndColumn) {
  // Lines and columns count from 1. The x is on the third line after two spaces, so it is in
  // column 3.
  const auto e = from_json_text<std::vector<std::uint64_t>>("[1,\n 2,\n  x]").error();
  EXPECT_EQ(e.line, 3u);
  EXPECT_EQ(e.column, 3u);
}

TEST(JsonNesting, BudgetAllows127OpenContainers) {
  const auto nested = [](int n) { return std::string(n, '[') + std::string(n, ']'); };
  // 127 open arrays read, while 128 go over the budget.
  EXPECT_TRUE(reads<JsonValue>(nested(127)));
  EXPECT_FALSE(reads<JsonValue>(nested(128)));
  // A skipped value is not bound by the budget and never recurses.
  EXPECT_TRUE(reads<Sample>(R"({"id":1,"deep":)" + nested(1'000'000) + "}"));
  // Depth may also come before the required id, and an object nested inside the skipped arrays is
  // still parsed.
  EXPECT_TRUE(reads<Sample>(R"({"deep":)" + std::string(500'000, '[') + "{\"a\":" + std::string(1, '1') + "}" +
                            std::string(500'000, ']') + R"(,"id":1})"));
  // ...but it must still be well-formed.
  EXPECT_FALSE(reads<Sample>(R"({"id":1,"deep":)" + std::string(1'000'000, '[') + "}"));
  // Trailing commas, a key with no value and mismatched brackets inside a skipped value all fail
  // the read.
  EXPECT_FALSE(reads<Sample>(R"({"id":1,"deep":[1,]})"));
  EXPECT_FALSE(reads<Sample>(R"({"id":1,"deep":{"a"}})"));
  EXPECT_FALSE(reads<Sample>(R"({"id":1,"deep":{"a":1,}})"));
  EXPECT_FALSE(reads<Sample>(R"({"id":1,"deep":[}]})"));
  // Strings inside a skipped value are also UTF-8 checked. Only the byte reader is called, because
  // reads would expect both readers to agree.
  EXPECT_FALSE(from_json_bytes<Sample>("{\"id\":1,\"deep\":[\"\xC3\x28\"]}").has_value());
}

TEST(JsonRecord, ObjectFormPresenceAndKeys) {
  struct Case {
    std::string_view name, input;
    std::optional<Sample> value;
  };
  // Object keys may come in any order, and each may appear only once, even with the same value.
  // Keys must match exactly, so idx and notes are unknown keys and ID leaves id missing. The array
  // form is positional: the trailing defaulted count may be left out, but the optional note may
  // not, so [9,null] reads and [9] fails.
  const Case cases[] = {
      {"all keys", R"({"id":1,"note":"x","count":-3})", Sample{1, "x", -3}},
      {"any order", R"({"count":2,"note":null,"id":5})", Sample{5, std::nullopt, 2}},
      {"optional and default missing", R"({"id":1})", Sample{1, std::nullopt, 7}},
      {"unknown key skipped", R"({"id":1,"zz":{"a":[1,{"b":null}]}})", Sample{1, std::nullopt, 7}},
      {"escaped key", R"({"\u0069d":4})", Sample{4, std::nullopt, 7}},
      {"white space around keys and colons", "{ \"id\" :1 ,\n\"note\"\t: \"x\" }", Sample{1, "x", 7}},
      {"a key that begins like a field's", R"({"idx":1,"id":2,"notes":3})", Sample{2, std::nullopt, 7}},
      {"fields after one out of order", R"({"count":1,"id":2,"note":"n"})", Sample{2, "n", 1}},
      {"duplicate after the order was kept", R"({"id":1,"note":null,"count":1,"id":2})", std::nullopt},
      {"input ends after a key", R"({"id")", std::nullopt},
      {"input ends after the colon", R"({"id":)", std::nullopt},
      {"input ends inside a key", R"({"i)", std::nullopt},
      {"case differs: unknown, so id missing", R"({"ID":4})", std::nullopt},
      {"required missing", R"({"note":"x"})", std::nullopt},
      {"duplicate key even if equal", R"({"id":1,"id":1})", std::nullopt},
      {"duplicate optional", R"({"id":1,"note":null,"note":null})", std::nullopt},
      {"null where not optional", R"({"id":1,"count":null})", std::nullopt},
      {"trailing comma", R"({"id":1,})", std::nullopt},
      {"missing colon", R"({"id" 1})", std::nullopt},
      {"non-string key", R"({1:1})", std::nullopt},
      {"wrong type", R"("x")", std::nullopt},
      {"null record", "null", std::nullopt},
      {"array form", R"([9,"n",3])", Sample{9, "n", 3}},
      {"array form, default element left out", R"([9,null])", Sample{9, std::nullopt, 7}},
      {"array form, optional element left out", R"([9])", std::nullopt},
      {"array form, one too many", R"([9,null,3,4])", std::nullopt},
      {"empty array", "[]", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case runs through both readers via reads, and then the text reader's record is compared
    // with the expected one.
    EXPECT_EQ(reads<Sample>(c.input), c.value.has_value());
    const auto got = from_json_text<Sample>(c.input);
    if (c.value && got) {
      EXPECT_EQ(*got, *c.value);
    }
  }
}

TEST(JsonList, EveryLengthReadsAndHoldsNoSpareRoom) {
  // Lengths 0 to 20 cover the empty list and short and longer lists; capacity is checked only up
  // to 8.
  for (std::size_t n = 0; n <= 20; ++n) {
    SCOPED_TRACE(n);
    std::vector<std::string> list;
    for (std::size_t i = 0; i < n; ++i) list.push_back("Ж" + std::to_string(i));
    const std::string text = to_json(list).value();
    const auto read = from_json_bytes<std::vector<std::string>>(text).value();
    EXPECT_EQ(read, list);
    if (n <= 8) {
      // For short lists the reader leaves no spare room, so capacity equals the element count.
      EXPECT_EQ(read.capacity(), n);
    }
    // The list's end, a missing comma and a bad element wherever they fall.
    const std::string open = text.substr(0, text.size() - 1);
    EXPECT_FALSE(reads<std::vector<std::string>>(open));
    EXPECT_FALSE(reads<std::vector<std::string>>(open + (n > 0 ? ",]" : "]]")));
    EXPECT_FALSE(reads<std::vector<std::string>>(open + (n > 0 ? ",1]" : "1]")));
    EXPECT_FALSE(reads<std::vector<std::string>>(open + (n > 0 ? " \"x\"]" : "\"x\" \"y\"]")));
  }
}

TEST(JsonRecord, WritesEveryKeyInOrderWithNullForAbsent) {
  // An absent optional is written as null rather than left out, and count is written even at its
  // default.
  EXPECT_EQ(to_json(Sample{3, std::nullopt, 7}).value(), R"({"id":3,"note":null,"count":7})");
  EXPECT_EQ(to_json(Sample{3, "a\"b", -1}).value(), R"({"id":3,"note":"a\"b","count":-1})");
}

TEST(JsonRecord, RejectingRecordNamesUnknownKey) {
  EXPECT_TRUE(reads<Strict>(R"({"name":"a"})"));
  const auto r = from_json_text<Strict>(R"({"name":"a","x":1})");
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().message.find("unknown field `x`"), std::string::npos);
  // The array-form error names the expected element count, here one; a scalar input names the
  // record.
  EXPECT_NE(from_json_text<Strict>("[]").error().message.find("struct Strict with 1 elements"), std::string::npos);
  EXPECT_NE(from_json_text<Strict>("5").error().message.find("struct Strict"), std::string::npos);
}

TEST(JsonEnum, NameOrOneKeyObjectWithNull) {
  struct Case {
    std::string_view input;
    std::optional<Tender> value;
  };
  // An enum reads either from its exact name or from an object with that single key and a null
  // value. Any other value, an empty object, two keys or a different letter case fails. The enum
  // is written as the bare name.
  const Case cases[] = {
      {R"("Cash")", Tender::Cash}, {R"({"Card":null})", Tender::Card}, {R"( { "Cash" : null } )", Tender::Cash},
      {R"("cash")", std::nullopt}, {R"({"Cash":true})", std::nullopt}, {R"({"Cash":{}})", std::nullopt},
      {R"({})", std::nullopt},     {R"({"Cash":null,"Card":null})", std::nullopt},
      {R"(1)", std::nullopt},      {R"(null)", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(reads<Tender>(c.input), c.value.has_value());
    if (c.value) {
      EXPECT_EQ(from_json_text<Tender>(c.input).value(), *c.value);
    }
  }
  EXPECT_EQ(to_json(Tender::Card).value(), R"("Card")");
}

TEST(JsonAnyValue, SortsKeysAndKeepsTheLaterDuplicate) {
  // b appears twice, and the later object replaces 1. Keys come out sorted at every level, as the
  // nested y and z show.
  const auto v = from_json_bytes<JsonValue>(R"({"b":1,"a":[true,null,-2,1.5,"x"],"b":{"z":0,"y":0}})");
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(to_json(*v).value(), R"({"a":[true,null,-2,1.5,"x"],"b":{"y":0,"z":0}})");
}

TEST(JsonTagged, TagAtAnyPositionOnce) {
  struct Case {
    std::string_view input;
    std::optional<Job> value;
  };
  // The tag may come before or after the fields, but only once and with the exact key. Its value
  // must be one of the listed names as a string, the chosen record then applies its own rules, and
  // the array form is refused.
  const Case cases[] = {
      {R"({"action":"List"})", Job{ListJob{}}},
      {R"({"printer":"P","copies":2,"action":"Print"})", Job{PrintJob{"P", 2}}},
      {R"({"action":"Print","printer":"P","copies":2})", Job{PrintJob{"P", 2}}},
      {R"({"printer":"P","copies":2})", std::nullopt},
      {R"({"Action":"List"})", std::nullopt},
      {R"({"action":"List","action":"List"})", std::nullopt},
      {R"({"action":"Scan"})", std::nullopt},
      {R"({"action":1})", std::nullopt},
      {R"({"action":"Print","printer":"P"})", std::nullopt},
      {R"({"action":"Print","printer":"P","copies":2,"x":1})", std::nullopt},
      {R"({"action":"Print","printer":"P","copies":2,"copies":2})", std::nullopt},
      {R"(["List"])", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(reads<Job>(c.input), c.value.has_value());
    if (c.value) {
      EXPECT_EQ(from_json_text<Job>(c.input).value(), *c.value);
    }
  }
  // The writer puts the tag first, then the alternative's fields in declaration order.
  EXPECT_EQ(to_json(Job{PrintJob{"P", 2}}).value(), R"({"action":"Print","printer":"P","copies":2})");
  EXPECT_EQ(to_json(Job{ListJob{}}).value(), R"({"action":"List"})");
  EXPECT_NE(from_json_text<Job>(R"({"action":"Print"})").error().message.find("missing field `printer`"),
            std::string::npos);
}

TEST(JsonKeptKeys, ExtraKeysWrittenAfterDeclaredOnes) {
  // Unknown keys are kept whether they come before or after id, in the order read.
  const auto k = from_json_text<Keeper>(R"({"x":{"b":1,"a":2},"id":"t","y":[1]})");
  ASSERT_TRUE(k.has_value());
  EXPECT_EQ(k->extra.size(), 2u);
  // The declared id comes first, then the kept keys in read order. The object under x comes out
  // with sorted keys because it is held as a JsonValue.
  EXPECT_EQ(to_json(*k).value(), R"({"id":"t","x":{"a":2,"b":1},"y":[1]})");
}

}  // namespace
}  // namespace brovik::json
