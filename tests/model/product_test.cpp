/*
 * Checks the Product card: its JSON form, the rules for reading it, the size estimate, the
 * validation limits and the size budget for a whole catalog. minimal() is the smallest valid card,
 * with id 1 and every other field at its default. full() fills every field, using Cyrillic text
 * and embedded quotes. Each validation case starts from minimal() and changes one thing through a
 * function pointer.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/json/json.hpp"
#include "model/product.hpp"
#include "model/texts.hpp"

namespace brovik {
namespace {

using json::from_json_bytes;
using json::from_json_text;
using json::to_json;

Product minimal() {
  Product p;
  p.id = 1;
  return p;
}

Product full() {
  Product p;
  p.id = 42;
  p.name = "Футболка \"Лето\"";
  p.article = "ART-1";
  p.barcodes = {"4600000000017", ""};
  p.reference_price_minor = 129900;
  p.image_url = "https://img.example/1.jpg";
  p.details.brand_id = 7;
  p.details.marked = false;
  p.details.category_id = 3;
  p.details.size = "XL";
  p.details.color = "синий";
  p.details.attributes = {{"Материал", "хлопок"}, {"Сезон", "лето"}};
  return p;
}

TEST(ProductJson, WritesEveryKeyInDeclarationOrder) {
  // The nested details object holds six nullable fields, then size, color and attributes.
  EXPECT_EQ(to_json(minimal()).value(),
            R"({"id":1,"name":"","article":"","barcodes":[],"reference_price_minor":null,"image_url":null,)"
            R"("details":{"brand_id":null,"marked":null,"organization_id":null,"family_id":null,)"
            R"("variant_group_id":null,"category_id":null,"size":"","color":"","attributes":[]}})");
}

TEST(ProductJson, RoundTripsThroughBothReaders) {
  for (const Product& p : {minimal(), full()}) {
    const std::string text = to_json(p).value();
    // Both readers must rebuild exactly the same card, so the written form loses nothing.
    EXPECT_EQ(from_json_text<Product>(text).value(), p);
    EXPECT_EQ(from_json_bytes<Product>(text).value(), p);
  }
}

TEST(ProductJson, ReadingRules) {
  const std::string details = R"({"size":"","color":"","attributes":[]})";
  struct Case {
    std::string name, input;
    bool ok;
  };
  // details may be left out but not set to null, and in object form it needs size, color and
  // attributes. barcodes is required. A Product array takes five to seven elements, a details
  // array exactly nine, and each attribute is a two-element array.
  const Case cases[] = {
      {"no details key reads empty details", R"({"id":1,"name":"","article":"","barcodes":[]})", true},
      {"details null fails", R"({"id":1,"name":"","article":"","barcodes":[],"details":null})", false},
      {"barcodes missing fails", R"({"id":1,"name":"","article":""})", false},
      {"barcodes null fails", R"({"id":1,"name":"","article":"","barcodes":null})", false},
      {"name twice fails", R"({"id":1,"name":"","name":"","article":"","barcodes":[]})", false},
      {"Name in capitals is another key", R"({"id":1,"Name":"","article":"","barcodes":[]})", false},
      {"further key skipped", R"({"id":1,"name":"","article":"","barcodes":[],"x":[{"y":null}]})", true},
      {"id as string fails", R"({"id":"1","name":"","article":"","barcodes":[]})", false},
      {"price with fraction fails", R"({"id":1,"name":"","article":"","barcodes":[],"reference_price_minor":1.5})", false},
      {"negative price reads", R"({"id":1,"name":"","article":"","barcodes":[],"reference_price_minor":-5})", true},
      {"id above i64 reads", R"({"id":9223372036854775808,"name":"","article":"","barcodes":[]})", true},
      {"marked must be boolean", R"({"id":1,"name":"","article":"","barcodes":[],"details":{"marked":1,"size":"","color":"","attributes":[]}})", false},
      {"details with only size, color, attributes", R"({"id":1,"name":"","article":"","barcodes":[],"details":)" + details + "}", true},
      {"details without color fails", R"({"id":1,"name":"","article":"","barcodes":[],"details":{"size":"","attributes":[]}})", false},
      {"five-element array", R"([1,"n","a",[],null])", true},
      {"six-element array", R"([1,"n","a",[],null,"u"])", true},
      {"seven-element array", R"([1,"n","a",[],5,null,)" + details + "]", true},
      {"four-element array fails", R"([1,"n","a",[]])", false},
      {"eight-element array fails", R"([1,"n","a",[],null,null,)" + details + ",1]", false},
      {"details as nine-element array", R"([1,"n","a",[],null,null,[null,null,null,null,null,null,"","",[]]])", true},
      {"details as eight-element array fails", R"([1,"n","a",[],null,null,[null,null,null,null,null,"","",[]]])", false},
      {"attribute as array", R"([1,"n","a",[],null,null,[null,null,null,null,null,null,"","",[["k","v"]]]])", true},
      {"attribute array too short", R"([1,"n","a",[],null,null,[null,null,null,null,null,null,"","",[["k"]]]])", false},
      {"a string is no product", R"("product")", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(from_json_text<Product>(c.input).has_value(), c.ok);
    EXPECT_EQ(from_json_bytes<Product>(c.input).has_value(), c.ok);
  }
  // The error names seven elements, the full count, even though five are enough.
  const auto short_array = from_json_text<Product>(R"([1,"n","a",[]])");
  EXPECT_NE(short_array.error().message.find("struct Product with 7 elements"), std::string::npos);
  // Elements left out of a five-element array read as defaults: no image and empty details.
  const auto five = from_json_text<Product>(R"([1,"n","a",[],null])").value();
  EXPECT_EQ(five.image_url, std::nullopt);
  EXPECT_EQ(five.details, ProductDetails{});
}

TEST(ProductCard, SizeEstimate) {
  // 280 is the estimate for an empty card. By these figures, each 512-byte barcode adds 536, so
  // 100 of them give 280 + 53,600. Each empty attribute adds 48, so 256 of them give 280 + 12,288.
  EXPECT_EQ(product_size_estimate(minimal()), 280u);
  Product p = minimal();
  p.barcodes.assign(100, std::string(512, '1'));
  EXPECT_EQ(product_size_estimate(p), 53'880u);
  p = minimal();
  p.details.attributes = AttributeList(std::vector<Attribute>(256));
  EXPECT_EQ(product_size_estimate(p), 12'568u);
}

TEST(ProductCard, ValidationLimits) {
  struct Case {
    std::string name;
    void (*change)(Product&);
    bool ok;
  };
  // Limits are in bytes, so 2048 two-byte letters pass and 2049 fail. Name, article, size, color,
  // photo and attribute value stop at 4096 bytes, and barcodes and attribute names at 512. id must
  // be 1 to INT64_MAX and price 0 to 100,000,000,000. Duplicate barcodes are allowed.
  const Case cases[] = {
      {"minimal", [](Product&) {}, true},
      {"id 0", [](Product& p) { p.id = 0; }, false},
      {"id i64 max", [](Product& p) { p.id = 9'223'372'036'854'775'807ULL; }, true},
      {"id above i64", [](Product& p) { p.id = 9'223'372'036'854'775'808ULL; }, false},
      {"price 0", [](Product& p) { p.reference_price_minor = 0; }, true},
      {"price max", [](Product& p) { p.reference_price_minor = 100'000'000'000; }, true},
      {"price above max", [](Product& p) { p.reference_price_minor = 100'000'000'001; }, false},
      {"price negative", [](Product& p) { p.reference_price_minor = -1; }, false},
      {"name 4096", [](Product& p) { p.name.assign(4096, 'a'); }, true},
      {"name 4097", [](Product& p) { p.name.assign(4097, 'a'); }, false},
      {"article 4097", [](Product& p) { p.article.assign(4097, 'a'); }, false},
      {"size 4097", [](Product& p) { p.details.size.assign(4097, 'a'); }, false},
      {"color 4097", [](Product& p) { p.details.color.assign(4097, 'a'); }, false},
      {"photo 4096", [](Product& p) { p.image_url = std::string(4096, 'a'); }, true},
      {"photo 4097", [](Product& p) { p.image_url = std::string(4097, 'a'); }, false},
      {"Cyrillic name 2048 letters", [](Product& p) { for (int i = 0; i < 2048; ++i) p.name += "ж"; }, true},
      {"Cyrillic name 2049 letters", [](Product& p) { for (int i = 0; i < 2049; ++i) p.name += "ж"; }, false},
      {"100 barcodes of 512", [](Product& p) { p.barcodes.assign(100, std::string(512, '1')); }, true},
      {"101 barcodes", [](Product& p) { p.barcodes.assign(101, "1"); }, false},
      {"barcode 513", [](Product& p) { p.barcodes = {std::string(513, '1')}; }, false},
      {"equal barcodes", [](Product& p) { p.barcodes = {"1", "1"}; }, true},
      {"256 attributes", [](Product& p) { p.details.attributes = AttributeList(std::vector<Attribute>(256)); }, true},
      {"257 attributes", [](Product& p) { p.details.attributes = AttributeList(std::vector<Attribute>(257)); }, false},
      {"attribute name 513", [](Product& p) { p.details.attributes = {{std::string(513, 'n'), ""}}; }, false},
      {"attribute value 4097", [](Product& p) { p.details.attributes = {{"", std::string(4097, 'v')}}; }, false},
      {"estimate exactly 122880",
       [](Product& p) {
         // Each attribute adds 48 + 512 + 4096 = 4656, so 26 of them give 121,056. Adding 280 for
         // the card makes 121,336, and a 1544-byte name brings it to exactly 122,880, the largest
         // card accepted.
         p.details.attributes = AttributeList(std::vector<Attribute>(26, {std::string(512, 'n'), std::string(4096, 'v')}));
         p.name.assign(1544, 'a');
       },
       true},
      {"estimate 122881",
       [](Product& p) {
         // One more name byte puts the estimate at 122,881, which fails.
         p.details.attributes = AttributeList(std::vector<Attribute>(26, {std::string(512, 'n'), std::string(4096, 'v')}));
         p.name.assign(1545, 'a');
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Product p = minimal();
    c.change(p);
    const auto r = validate_product_card(p);
    EXPECT_EQ(r.has_value(), c.ok);
    if (!r) {
      // Every broken limit gives the same invalid_product_card error.
      EXPECT_EQ(r.error(), text::invalid_product_card);
    }
  }
}

TEST(ProductCard, CatalogBudgetPassesExactlyTheLimit) {
  Product p = minimal();
  // The card's own 280 plus this name make 122,880, so 546 cards come to 546 × 122,880.
  p.name.assign(122'880 - 280, 'a');  // one card of 122,880
  CatalogSizeBudget budget;
  for (int i = 0; i < 546; ++i) ASSERT_TRUE(budget.add(p));  // 67,092,480
  Product rest = minimal();
  // rest fills the remaining 67,108,864 − 67,092,480 = 16,384 bytes exactly, less 280 for the card
  // itself.
  rest.name.assign(67'108'864 - 67'092'480 - 280, 'a');
  EXPECT_TRUE(budget.add(rest));  // exactly 64 MiB passes
  // Once the budget is full, even the 280-byte minimal card no longer fits.
  EXPECT_FALSE(budget.add(minimal()));
}

}  // namespace
}  // namespace brovik
