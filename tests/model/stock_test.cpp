/*
 * Tests the JSON form of Stock. Writing emits the five keys in a fixed order, with null for an
 * absent location. Reading accepts an object whose keys come in any order, or an array of exactly
 * five values. It rejects wrong types, repeated keys, missing required keys and arrays of the
 * wrong length.
 */
#include <gtest/gtest.h>

#include <optional>

#include "model/json/json.hpp"
#include "model/stock.hpp"

namespace brovik {
namespace {

TEST(StockJson, WritesEveryKeyInOrderAndReadsBack) {
  // with_cell has a negative quantity and a location holding quotes and Cyrillic text, so the
  // round trip also covers string escaping and UTF-8.
  const Stock with_cell{42, -3, 2, "A-1 \"верх\"", 1700000000};
  const Stock without_cell{42, 5, 0, std::nullopt, 1700000000};
  const auto written = json::to_json(without_cell);
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(*written, R"({"product_id":42,"quantity":5,"reserved":0,"location":null,"updated_at":1700000000})");
  // Each Stock is written, read back and compared, so reading must undo writing both with and
  // without a location.
  for (const Stock& s : {with_cell, without_cell}) {
    const auto back = json::from_json_text<Stock>(json::to_json(s).value());
    ASSERT_TRUE(back.has_value()) << back.error().message;
    EXPECT_EQ(*back, s);
  }
}

TEST(StockJson, ReadingRules) {
  struct Case {
    std::string_view name, input;
    std::optional<Stock> expected;  // none: the reading fails
  };
  // An empty expected value means the read must fail. Only location may be missing. product_id
  // rejects -1, while quantity and reserved take negatives but not fractions, text or null.
  const Case cases[] = {
      {"location missing reads as none", R"({"product_id":1,"quantity":2,"reserved":3,"updated_at":4})",
       Stock{1, 2, 3, std::nullopt, 4}},
      {"keys in any order, extra key skipped",
       R"({"updated_at":4,"extra":{"a":[1]},"location":"B","reserved":-3,"quantity":-2,"product_id":1})",
       Stock{1, -2, -3, "B", 4}},
      {"array of five in order", R"([1,2,3,null,4])", Stock{1, 2, 3, std::nullopt, 4}},
      {"bounds of the integer kinds", R"([18446744073709551615,-9223372036854775808,9223372036854775807,null,0])",
       Stock{UINT64_MAX, INT64_MIN, INT64_MAX, std::nullopt, 0}},
      {"updated_at missing", R"({"product_id":1,"quantity":2,"reserved":3})", std::nullopt},
      {"quantity twice", R"({"product_id":1,"quantity":2,"quantity":2,"reserved":3,"updated_at":4})", std::nullopt},
      {"negative product", R"({"product_id":-1,"quantity":2,"reserved":3,"updated_at":4})", std::nullopt},
      {"fractional quantity", R"({"product_id":1,"quantity":1.0,"reserved":3,"updated_at":4})", std::nullopt},
      {"quantity as text", R"({"product_id":1,"quantity":"2","reserved":3,"updated_at":4})", std::nullopt},
      {"null reserved", R"({"product_id":1,"quantity":2,"reserved":null,"updated_at":4})", std::nullopt},
      {"location a number", R"({"product_id":1,"quantity":2,"reserved":3,"location":5,"updated_at":4})",
       std::nullopt},
      {"array of four", R"([1,2,3,4])", std::nullopt},
      {"array of six", R"([1,2,3,null,4,5])", std::nullopt},
      {"not a record", R"("stock")", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto read = json::from_json_text<Stock>(c.input);
    // ASSERT_EQ stops the case on a mismatch, so *read below is only reached when both sides agree
    // that the read succeeded.
    ASSERT_EQ(read.has_value(), c.expected.has_value());
    if (c.expected) {
      EXPECT_EQ(*read, *c.expected);
    }
  }
}

// A four-element array must fail with a message naming the expected element count, found by
// substring.
TEST(StockJson, ShortArrayNamesTheFiveElements) {
  const auto read = json::from_json_text<Stock>("[1,2,3,null]");
  ASSERT_FALSE(read.has_value());
  EXPECT_NE(read.error().message.find("struct Stock with 5 elements"), std::string::npos) << read.error().message;
}

}  // namespace
}  // namespace brovik
