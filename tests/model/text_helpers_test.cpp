/*
 * Tests the text helpers behind money input, cart totals, size ordering, barcode lookup, time
 * display, Russian plural forms and customer search. Each test runs through a table of named cases
 * under SCOPED_TRACE, so a failure names its case. LocalZone saves TZ before a test and restores
 * it afterwards, because the time display depends on the process's zone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "model/text_helpers.hpp"
#include "model/texts.hpp"

namespace brovik {
namespace {

// kNone marks a case whose input must be rejected.
constexpr std::optional<std::int64_t> kNone = std::nullopt;

struct MoneyCase {
  std::string_view name, input;
  std::optional<std::int64_t> minor;
};

// parse_money_input takes typed amounts in kopecks, with a comma or a point, Unicode white space
// around and an empty fraction allowed. For example, "12,5" gives 12 * 100 + 50 = 1250. Signs,
// inner spaces, a missing whole part, exponents and anything above 1000000000 whole units are
// rejected.
TEST(ParseMoneyInput, AcceptsTypedAmounts) {
  const MoneyCase cases[] = {
      {"decimal comma", "12,5", 1250},
      {"spaces around", " 7 ", 700},
      {"unicode spaces around", "\u00A07\u3000\t", 700},
      {"trailing point", "12.", 1200},
      {"trailing comma", "12,", 1200},
      {"kopecks only", "0,05", 5},
      {"largest amount", "1000000000", 100'000'000'000},
      {"space between digits", "1 234", kNone},
      {"comma after a point", "1.234,5", kNone},
      {"plus sign", "+5", kNone},
      {"minus sign", "-5", kNone},
      {"no whole part", ",5", kNone},
      {"one kopeck too many", "1000000000.01", kNone},
      {"twenty digits", "12345678901234567890", kNone},
      {"blank", " \u00A0 ", kNone},
      {"exponent", "1e3", kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parse_money_input(c.input), c.minor);
  }
}

// parse_money_minor is stricter: a point only, no surrounding space and at most two fraction
// digits, though any number of leading zeros is allowed. Every rejected large value lies above the
// 1000000000 whole-unit limit.
TEST(ParseMoneyMinor, AcceptsOnlyStrictDecimalText) {
  const MoneyCase cases[] = {
      {"whole", "7", 700},
      {"tenths", "7.5", 750},
      {"hundredths", "7.05", 705},
      {"trailing point", "7.", 700},
      {"leading zeros", "007.50", 750},
      {"many leading zeros", "00000000000000000000001", 100},
      {"zero", "0.00", 0},
      {"largest amount", "1000000000.00", 100'000'000'000},
      {"just below", "999999999.99", 99'999'999'999},
      {"above the largest", "1000000000.1", kNone},
      {"leading space", " 7", kNone},
      {"trailing space", "7.5 ", kNone},
      {"comma", "7,5", kNone},
      {"three fraction digits", "7.505", kNone},
      {"second point", "1.2.3", kNone},
      {"no whole part", ".5", kNone},
      {"lone point", ".", kNone},
      {"empty", "", kNone},
      {"letter in fraction", "7.a", kNone},
      {"fits int64 but not in kopecks", "92233720368547758", kNone},
      {"int64 max", "9223372036854775807", kNone},
      {"beyond int64", "9223372036854775808", kNone},
      {"non-ascii digit", "\u0663", kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parse_money_minor(c.input), c.minor);
  }
}

// line builds a cart line where only the product id, its optional reference price and the quantity
// are set.
CartLine line(std::optional<std::int64_t> price, std::uint32_t quantity) {
  CartLine l;
  l.product.id = 1;
  l.product.reference_price_minor = price;
  l.quantity = quantity;
  return l;
}

// cart_total_minor sums price times quantity and returns none if any line, first or last, has no
// price, or if a product or the running sum leaves int64. For example, kMax / 2 + 1 times 2 is
// kMax + 1, one past the limit, while kMax - 1 plus 1 lands exactly on kMax and is kept. An empty
// cart totals 0.
TEST(CartTotalMinor, SumsPricedLinesWithoutOverflow) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const struct {
    std::string_view name;
    std::vector<CartLine> lines;
    std::optional<std::int64_t> total;
  } cases[] = {
      {"empty cart", {}, 0},
      {"two lines", {line(1000, 3), line(250, 2)}, 3500},
      {"free product", {line(0, 5), line(199, 1)}, 199},
      {"largest line", {line(100'000'000'000, 9999)}, 999'900'000'000'000},
      {"unpriced last line", {line(1000, 1), line(std::nullopt, 1)}, kNone},
      {"unpriced first line", {line(std::nullopt, 1), line(1000, 1)}, kNone},
      {"line overflows", {line(kMax / 2 + 1, 2)}, kNone},
      {"sum overflows", {line(kMax, 1), line(1, 1)}, kNone},
      {"sum reaches the limit exactly", {line(kMax - 1, 1), line(1, 1)}, kMax},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cart_total_minor(c.lines), c.total);
  }
}

// size_sort_key trims and upper-cases the text, then picks a kind. Ladder sizes XXXS to XXXXL get
// ranks 0 to 9. A signed decimal that fits int64 gets its number. Anything else gets 0. The key
// keeps the upper-cased text, so "maße" becomes "MASSE" and "+42" keeps its sign.
TEST(SizeSortKey, ClassifiesSizeTexts) {
  constexpr auto L = SizeKind::Ladder;
  constexpr auto N = SizeKind::Number;
  constexpr auto O = SizeKind::Other;
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  const struct {
    std::string_view input;
    SizeSortKey key;
  } cases[] = {
      {"xxxs", {L, 0, "XXXS"}},
      {"s", {L, 3, "S"}},
      {" Xl\u00A0", {L, 6, "XL"}},
      {"XXXXL", {L, 9, "XXXXL"}},
      {"XXXXS", {O, 0, "XXXXS"}},
      {"XXXXXL", {O, 0, "XXXXXL"}},
      {"2XL", {O, 0, "2XL"}},
      {"\u041C", {O, 0, "\u041C"}},  // Cyrillic Em, not the Latin M
      {"38", {N, 38, "38"}},
      {"+42", {N, 42, "+42"}},
      {"042", {N, 42, "042"}},
      {"-1", {N, -1, "-1"}},
      {"-9223372036854775808", {N, kMin, "-9223372036854775808"}},
      {"9223372036854775808", {O, 0, "9223372036854775808"}},
      {"+", {O, 0, "+"}},
      {"+-1", {O, 0, "+-1"}},
      {"42-44", {O, 0, "42-44"}},
      {"1.5", {O, 0, "1.5"}},
      {"", {O, 0, ""}},
      {"рост ё", {O, 0, "РОСТ Ё"}},
      {"maße", {O, 0, "MASSE"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const SizeSortKey key = size_sort_key(c.input);
    EXPECT_EQ(key.kind, c.key.kind);
    EXPECT_EQ(key.value, c.key.value);
    EXPECT_EQ(key.text, c.key.text);
  }
}

// Ladder sizes come first by rank, then numbers by value, then the rest. Among the rest the empty
// text precedes "42-44" even though the input lists it later, so that kind is ordered by its text.
TEST(SizeSortKey, OrdersLadderThenNumbersThenTheRest) {
  std::vector<std::string> sizes = {"m", "XS", " xl", "XXXXL", "38", "-1", "42-44", "", "+42", "42", "S"};
  std::stable_sort(sizes.begin(), sizes.end(),
                   [](const std::string& a, const std::string& b) { return size_sort_key(a) < size_sort_key(b); });
  const std::vector<std::string> expected = {"XS", "S", "m", " xl", "XXXXL", "-1", "38", "+42", "42", "", "42-44"};
  EXPECT_EQ(sizes, expected);
}

TEST(SizeSortKey, CaseAndSurroundingSpaceDoNotMatter) {
  EXPECT_EQ(size_sort_key(" xl "), size_sort_key("XL"));
  EXPECT_EQ(size_sort_key("рост"), size_sort_key("\u3000РОСТ"));
  // The two keys share the value 42 but are unequal, since the key's text keeps the sign.
  EXPECT_NE(size_sort_key("+42"), size_sort_key("42"));
}

// with_barcodes builds a product with only an id and a barcode list.
Product with_barcodes(std::uint64_t id, std::vector<std::string> barcodes) {
  Product p;
  p.id = id;
  p.barcodes = std::move(barcodes);
  return p;
}

// find_product_by_barcode drops trailing CR and LF only, then matches byte for byte, case and
// other spaces included. A code that is empty after this, or longer than 512 bytes, gives the scan
// prompt. No match gives not-found. Two products holding the code give the several-products text,
// while one product listing it twice still counts once.
TEST(FindProductByBarcode, FindsTheOneProductOrSaysWhy) {
  const std::string long_code(512, '7');
  const std::vector<Product> products = {
      with_barcodes(1, {"4600000000017", "ABC"}),
      with_barcodes(2, {"111", "111"}),
      with_barcodes(3, {"222"}),
      with_barcodes(4, {}),
      with_barcodes(5, {"333", "222"}),
      with_barcodes(6, {long_code}),
  };
  const std::string not_found(text::barcode_not_found);
  const std::string scan(text::scan_product_barcode);
  const std::string several(text::barcode_of_several_products);
  const struct {
    std::string_view name;
    std::string code;
    std::uint64_t id;  // 0: the failure below
    std::string failure;
  } cases[] = {
      {"bare code", "4600000000017", 1, ""},
      {"scanner line ending", "4600000000017\r\n", 1, ""},
      {"several line endings", "4600000000017\n\r\n", 1, ""},
      {"second barcode of a product", "ABC", 1, ""},
      {"listed twice by one product", "111", 2, ""},
      {"longest code", long_code, 6, ""},
      {"leading space kept", " 4600000000017", 0, not_found},
      {"trailing space kept", "4600000000017 ", 0, not_found},
      {"line feed inside kept", "46000\n00000017", 0, not_found},
      {"case sensitive", "abc", 0, not_found},
      {"prefix only", "460000000001", 0, not_found},
      {"empty", "", 0, scan},
      {"only line endings", "\r\n\r\n", 0, scan},
      {"513 bytes", long_code + "7", 0, scan},
      {"two products", "222", 0, several},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto found = find_product_by_barcode(products, c.code);
    // An id of 0 selects the failure branch; product ids in this table start at 1.
    if (c.id == 0) {
      ASSERT_FALSE(found.has_value());
      EXPECT_EQ(found.error(), c.failure);
    } else {
      ASSERT_TRUE(found.has_value()) << found.error();
      ASSERT_NE(*found, nullptr);
      EXPECT_EQ((*found)->id, c.id);
      // The result must point into the given vector, not at a copy of a product.
      EXPECT_GE(*found, products.data());
      EXPECT_LT(*found, products.data() + products.size());
    }
  }
}

TEST(FindProductByBarcode, EmptyCatalogueFindsNothing) {
  const auto found = find_product_by_barcode({}, "4600000000017");
  ASSERT_FALSE(found.has_value());
  EXPECT_EQ(found.error(), text::barcode_not_found);
}

// Points the process at another zone of the system's time-zone database for one test.
class LocalZone : public ::testing::Test {
 protected:
  // TZ is recorded only when set, so TearDown can tell an unset variable from one to put back.
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
  }
  void TearDown() override {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    // tzset makes the C library read TZ again, so tests after this one see the restored zone.
    tzset();
  }
  static void use(const char* zone) { setenv("TZ", zone, 1); }

 private:
  std::optional<std::string> saved_;
};

// format_stored_time reads decimal seconds since 1970 and shows DD.MM.YYYY HH:MM in the current
// zone; for example, 0 in Asia/Kolkata is 01.01.1970 05:30. Text that is not a strict signed
// integer, or whose local year falls outside 1 to 9999, gives the unknown-time text. 253402300740
// is still in 9999 in UTC but already in year 10000 in Moscow.
TEST_F(LocalZone, FormatsStoredTimesInTheComputersZone) {
  const std::string unknown(text::time_unknown);
  const struct {
    const char* zone;
    std::string_view stored, shown;
  } cases[] = {
      {"UTC", "1709647620", "05.03.2024 14:07"},
      {"UTC", "0", "01.01.1970 00:00"},
      {"Europe/Moscow", "0", "01.01.1970 03:00"},
      {"America/New_York", "0", "31.12.1969 19:00"},
      {"Asia/Kolkata", "0", "01.01.1970 05:30"},
      {"Europe/Berlin", "1705320000", "15.01.2024 13:00"},  // winter time
      {"Europe/Berlin", "1719835200", "01.07.2024 14:00"},  // summer time
      {"UTC", "+86400", "02.01.1970 00:00"},
      {"UTC", "-86400", "31.12.1969 00:00"},
      {"UTC", "253402300740", "31.12.9999 23:59"},
      {"UTC", "-62135596800", "01.01.0001 00:00"},
      {"UTC", "253402300800", unknown},          // year 10000
      {"Europe/Moscow", "253402300740", unknown},  // year 10000 there already
      {"UTC", "-62135596801", unknown},          // year 0
      {"UTC", "9223372036854775807", unknown},
      {"UTC", "9223372036854775808", unknown},
      {"UTC", "-9223372036854775809", unknown},
      {"UTC", "abc", unknown},
      {"UTC", "", unknown},
      {"UTC", " 0", unknown},
      {"UTC", "0 ", unknown},
      {"UTC", "1.5", unknown},
      {"UTC", "-", unknown},
      {"UTC", "--1", unknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + std::string(c.stored));
    use(c.zone);
    EXPECT_EQ(format_stored_time(c.stored), c.shown);
  }
}

// The table follows the last two digits. 11, 12, 14, 111 and 112 take Many although they end in 1,
// 2 or 4. 21, 101 and 1001 take One, and 22 and 122 take Few.
TEST(RussianCountForm, FollowsTheLastTwoDigits) {
  struct Case {
    std::uint64_t n;
    CountForm form;
  };
  constexpr Case kCases[] = {
      {0, CountForm::Many},   {1, CountForm::One},    {2, CountForm::Few},   {4, CountForm::Few},
      {5, CountForm::Many},   {10, CountForm::Many},  {11, CountForm::Many}, {12, CountForm::Many},
      {14, CountForm::Many},  {15, CountForm::Many},  {21, CountForm::One},  {22, CountForm::Few},
      {24, CountForm::Few},   {25, CountForm::Many},  {100, CountForm::Many}, {101, CountForm::One},
      {111, CountForm::Many}, {112, CountForm::Many}, {122, CountForm::Few}, {1001, CountForm::One},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(russian_count_form(c.n), c.form);
  }
}

// The query is trimmed and lower-cased, then searched in the lower-cased name and email and in the
// phone as it stands, so capitals in the phone never match. Inner spaces must match exactly, so
// two spaces fail against one. A blank query matches.
TEST(CustomerMatchesQuery, LowerCasesNameAndEmailButNotPhone) {
  const Customer anna{7, "Анна Ёлкина McLeod", "+7 (912) 345-67-89 доб. ABC", "anna.elkina@example.ru"};
  const struct {
    std::string_view query;
    bool matches;
  } cases[] = {
      {"АННА", true},
      {"ёлкина", true},
      {"ЁЛКИНА", true},
      {"MCLEOD", true},
      {"\u00A0анна ё\u3000", true},
      {"  345-67  ", true},
      {"(912)", true},
      {"ANNA.ELKINA@EXAMPLE", true},
      {"", true},
      {" \u3000 ", true},
      {"ABC", false},  // only the query is lower-cased; the phone keeps its capitals
      {"abc", false},
      {"ольга", false},
      {"анна  ёлкина", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(customer_matches_query(anna, c.query), c.matches);
  }
}

// A blank query matches even a customer with empty fields, while any letter needs a field that
// holds it.
TEST(CustomerMatchesQuery, BlankQueryMatchesEvenAnEmptyCustomer) {
  EXPECT_TRUE(customer_matches_query(Customer{}, "  "));
  EXPECT_FALSE(customer_matches_query(Customer{}, "a"));
}

}  // namespace
}  // namespace brovik
