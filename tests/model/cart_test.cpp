/*
 * Tests the rules of add_cart_line and the JSON form of Draft. Lines merge by product id and keep
 * the first card they were given; quantity stops at 9999 and the cart at 500 lines; an invalid
 * card changes nothing. Drafts are read in object and array forms through read_both, where an
 * empty optional means the input must be refused. product builds a full card with a barcode and an
 * attribute so comparisons cover every part.
 */
#include "model/cart.hpp"

#include <gtest/gtest.h>

#include "model/json/json.hpp"
#include "model/read_both.hpp"
#include "model/texts.hpp"

namespace brovik {
namespace {

using testing::read_both;

// Price is in minor units; the invalid-card test passes -1 to make a card that add_cart_line
// refuses.
Product product(std::uint64_t id, std::string name = "Носки", std::int64_t price = 19900) {
  Product p;
  p.id = id;
  p.name = std::move(name);
  p.reference_price_minor = price;
  p.barcodes = {"4600000000017"};
  p.details.attributes = {{"Материал", "хлопок"}};
  return p;
}

TEST(AddCartLine, SameProductTwiceIsOneLineOfTwo) {
  std::vector<CartLine> lines;
  ASSERT_TRUE(add_cart_line(lines, product(5)));
  ASSERT_TRUE(add_cart_line(lines, product(5)));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].quantity, 2u);
  // The stored product equals a freshly built one in every field, so the line keeps the whole
  // card.
  EXPECT_EQ(lines[0].product, product(5));  // a whole copy, barcodes and details included
}

// Matching is by id alone: a later card with another name and price only raises the quantity, and
// the line keeps the first card.
TEST(AddCartLine, ExistingLineKeepsItsProductWhenTheCardChanged) {
  std::vector<CartLine> lines{{product(5, "Носки"), 1}};
  ASSERT_TRUE(add_cart_line(lines, product(5, "Гольфы", 29900)));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].quantity, 2u);
  EXPECT_EQ(lines[0].product, product(5, "Носки"));
}

// 9998 + 1 reaches 9999 and succeeds; the next add fails with cart_quantity_limit and leaves the
// quantity at 9999.
TEST(AddCartLine, QuantityStopsAt9999) {
  std::vector<CartLine> lines{{product(1), 1}, {product(5), 9998}};
  ASSERT_TRUE(add_cart_line(lines, product(5)));
  EXPECT_EQ(lines[1].quantity, 9999u);
  const auto r = add_cart_line(lines, product(5));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), text::cart_quantity_limit);
  EXPECT_EQ(lines[1].quantity, 9999u);
}

// With 500 lines a new id is refused with cart_too_many_lines, yet an id already in the cart still
// grows its own line to 2.
TEST(AddCartLine, FiveHundredLinesTakeNoNewProductButGrowTheirOwn) {
  std::vector<CartLine> lines;
  for (std::uint64_t id = 1; id <= 500; ++id) ASSERT_TRUE(add_cart_line(lines, product(id)));
  const auto r = add_cart_line(lines, product(501));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), text::cart_too_many_lines);
  EXPECT_EQ(lines.size(), 500u);
  ASSERT_TRUE(add_cart_line(lines, product(500)));
  EXPECT_EQ(lines.back().quantity, 2u);
}

// A card with a negative price is refused even though id 5 has a line, and that line stays at
// quantity 3.
TEST(AddCartLine, InvalidCardChangesNothingEvenWithItsLine) {
  std::vector<CartLine> lines{{product(5), 3}};
  const auto r = add_cart_line(lines, product(5, "Носки", -1));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), text::invalid_product_card);
  EXPECT_EQ(lines[0].quantity, 3u);
}

TEST(DraftJson, WritesCustomerNullAndReadsBack) {
  const std::string product_json = json::to_json(product(5)).value();
  Draft draft{{{product(5), 2}}, std::nullopt};
  // An absent customer is written as null, after "lines".
  EXPECT_EQ(json::to_json(draft).value(), R"({"lines":[{"product":)" + product_json + R"(,"quantity":2}],"customer":null})");
  EXPECT_EQ(json::to_json(Draft{}).value(), R"({"lines":[],"customer":null})");
  // A customer with empty phone and e-mail survives writing and reading back.
  draft.customer = Customer{3, "Анна", "", ""};
  EXPECT_EQ(read_both<Draft>(json::to_json(draft).value()), draft);
}

TEST(DraftJson, ReadingRules) {
  const std::string p = json::to_json(product(5)).value();
  const std::string customer = R"({"id":3,"name":"Анна","phone":"","email":""})";
  struct Case {
    std::string name, input;
    std::optional<Draft> value;
  };
  const Draft empty{};
  const Draft with_customer{{}, Customer{3, "Анна", "", ""}};
  const Draft zero_line{{{product(5), 0}}, std::nullopt};
  // lines must appear exactly once and be an array; customer may be missing, null, an object or an
  // array; the array form of a draft takes one or two elements. Reading accepts quantity 0, which
  // add_cart_line never makes, but refuses negative, fractional and too large quantities, and one
  // bad line fails the whole draft.
  const Case cases[] = {
      {"empty lines, no customer key", R"({"lines":[]})", empty},
      {"extra key skipped", R"({"lines":[],"note":{"a":[1,2]}})", empty},
      {"customer null", R"({"lines":[],"customer":null})", empty},
      {"customer object", R"({"lines":[],"customer":)" + customer + "}", with_customer},
      {"customer as array", R"({"lines":[],"customer":[3,"Анна","",""]})", with_customer},
      {"lines twice", R"({"lines":[],"lines":[]})", std::nullopt},
      {"only customer", R"({"customer":null})", std::nullopt},
      {"lines null", R"({"lines":null})", std::nullopt},
      {"one-element array", "[[]]", empty},
      {"two-element array", "[[]," + customer + "]", with_customer},
      {"empty array", "[]", std::nullopt},
      {"three-element array", "[[],null,1]", std::nullopt},
      {"a line of quantity 0 reads", R"({"lines":[{"product":)" + p + R"(,"quantity":0}]})", zero_line},
      {"line as two-element array", R"({"lines":[[)" + p + R"(,0]]})", zero_line},
      {"line as one-element array", R"({"lines":[[)" + p + R"(]]})", std::nullopt},
      {"line with extra key", R"({"lines":[{"quantity":0,"x":1,"product":)" + p + R"(}]})", zero_line},
      {"quantity -1", R"({"lines":[{"product":)" + p + R"(,"quantity":-1}]})", std::nullopt},
      {"quantity 1.5", R"({"lines":[{"product":)" + p + R"(,"quantity":1.5}]})", std::nullopt},
      {"quantity 4294967296", R"({"lines":[{"product":)" + p + R"(,"quantity":4294967296}]})", std::nullopt},
      {"line without product", R"({"lines":[{"quantity":1}]})", std::nullopt},
      {"second line fails the whole draft", R"({"lines":[{"product":)" + p + R"(,"quantity":1},5]})", std::nullopt},
      {"customer missing its e-mail", R"({"lines":[],"customer":{"id":3,"name":"","phone":""}})", std::nullopt},
      {"null is no draft", "null", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_both<Draft>(c.input), c.value);
  }
  // Failure texts name the type being read and, for the array form, the element count it expects;
  // "[5,1]" fails inside its product, so the text names Product.
  EXPECT_NE(testing::read_error<Draft>("[]").find("struct Draft with 2 elements"), std::string::npos);
  EXPECT_NE(testing::read_error<CartLine>("[5,1]").find("struct Product"), std::string::npos);
  EXPECT_NE(testing::read_error<CartLine>("[]").find("struct CartLine with 2 elements"), std::string::npos);
  EXPECT_NE(testing::read_error<CartLine>("5").find("struct CartLine"), std::string::npos);
}

}  // namespace
}  // namespace brovik
