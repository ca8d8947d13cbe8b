/*
 * Checks the catalogue's rules one case at a time (group keys, group order, size order, related
 * products, query normalising), then checks the built `Catalog` index against those rules applied
 * product by product. The index's card sizes are compared with `related_in_order`, its barcode
 * lookup with `find_product_by_barcode` over the list, and its search with `product_matches_query`
 * over every product. Each table runs under `SCOPED_TRACE`, so a failure names its case. Products
 * are built from `Item` initialisers through the fixture's `product_of` and `products_of`.
 */
#include "app/catalogue/index.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/catalogue/catalogue_fixture.hpp"
#include "model/text_helpers.hpp"
#include "model/texts.hpp"
#include "support/sample_products.hpp"

namespace brovik::app {
namespace {

using brovik::testing::Item;
using brovik::testing::product_of;

// The `Item` fields read as identifier, name, family, then variant group. A family wins over a
// variant group, and a family of 0 still counts, so presence decides rather than a non-zero value.
// A product in neither takes its own identifier as a `Single` key.
TEST(CatalogRules, GroupKeyTakesFamilyThenVariantGroupThenTheProduct) {
  struct Case {
    std::string_view name;
    Item item;
    GroupKey want;
  };
  const Case cases[] = {
      {"family and variant group", {1, "x", 7, 5}, {GroupKey::Kind::Family, 7}},
      {"variant group only", {1, "x", {}, 5}, {GroupKey::Kind::VariantGroup, 5}},
      {"neither", {9, "x", {}, {}}, {GroupKey::Kind::Single, 9}},
      {"family 0 is a family", {9, "x", 0, {}}, {GroupKey::Kind::Family, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(group_key(product_of(c.item)), c.want);
  }
}

// Names compare as unsigned bytes, so upper-case Latin comes before lower-case, and Cyrillic comes
// after all Latin. A name that is a prefix of another sorts first. With equal names the kind
// decides (family, then variant group, then single), and only then the identifier. The last case
// has the same product, so the result is `equal`.
TEST(CatalogRules, GroupsAreOrderedByNameBytesThenKindThenIdentifier) {
  struct Case {
    std::string_view name;
    Item a, b;
    std::strong_ordering want;
  };
  const Case cases[] = {
      {"Ё before Е by code", {1, "Ёлка"}, {2, "Ель"}, std::strong_ordering::less},
      {"upper-case Latin before lower-case", {1, "Zebra"}, {2, "apple"}, std::strong_ordering::less},
      {"a prefix first", {1, "Футболка"}, {2, "Футболка детская"}, std::strong_ordering::less},
      {"Cyrillic after Latin", {1, "я"}, {2, "z"}, std::strong_ordering::greater},
      {"same name: family before variant group", {1, "Рюкзак", 9}, {2, "Рюкзак", {}, 1}, std::strong_ordering::less},
      {"same name: variant group before single", {1, "Рюкзак", {}, 9}, {2, "Рюкзак"}, std::strong_ordering::less},
      {"same name and kind: by identifier", {1, "Рюкзак", 9}, {2, "Рюкзак", 3}, std::strong_ordering::greater},
      {"singles by product identifier", {5, "Рюкзак"}, {4, "Рюкзак"}, std::strong_ordering::greater},
      {"the same group", {1, "Рюкзак", 3}, {1, "Рюкзак", 3}, std::strong_ordering::equal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(compare_groups(product_of(c.a), product_of(c.b)), c.want);
  }
}

// In the first case `a` is M, so `greater` means S sorts before M. Numbers compare by value (9
// before 44, though bytes would put "4" first). " m " is trimmed and upper-cased to equal "M", and
// with equal colours product 2 sorts after product 1. Colours compare as stored: lower-case
// "белый" comes after "Белый".
TEST(CatalogRules, SizesAreOrderedByLadderNumberTextThenColourThenIdentifier) {
  struct Case {
    std::string_view name;
    Item a, b;
    std::strong_ordering want;
  };
  const auto less = std::strong_ordering::less;
  const Case cases[] = {
      {"S before M", {1, "", 1, {}, "M"}, {2, "", 1, {}, "S"}, std::strong_ordering::greater},
      {"XXXS first of the ladder", {1, "", 1, {}, "XXXS"}, {2, "", 1, {}, "XXS"}, less},
      {"XXXXL last of the ladder", {1, "", 1, {}, "XXXL"}, {2, "", 1, {}, "XXXXL"}, less},
      {"letters before numbers", {1, "", 1, {}, "XXL"}, {2, "", 1, {}, "1"}, less},
      {"numbers by value", {1, "", 1, {}, "9"}, {2, "", 1, {}, "44"}, less},
      {"a signed number", {1, "", 1, {}, "-2"}, {2, "", 1, {}, "+1"}, less},
      {"numbers before other texts", {1, "", 1, {}, "46"}, {2, "", 1, {}, ""}, less},
      {"the empty size before ONE SIZE", {1, "", 1, {}, ""}, {2, "", 1, {}, "one size"}, less},
      {"trimmed and upper-cased", {2, "", 1, {}, " m ", "Б"}, {1, "", 1, {}, "M", "Б"}, std::strong_ordering::greater},
      {"a lone sign is text", {1, "", 1, {}, "-"}, {2, "", 1, {}, "5"}, std::strong_ordering::greater},
      {"same size: colour bytes", {2, "", 1, {}, "M", "Белый"}, {1, "", 1, {}, "M", "Чёрный"}, less},
      {"colour as stored, not folded", {1, "", 1, {}, "M", "белый"}, {2, "", 1, {}, "M", "Белый"},
       std::strong_ordering::greater},
      {"same size and colour: identifier", {1, "", 1, {}, "M", "Б"}, {2, "", 1, {}, "M", "Б"}, less},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(compare_sizes(product_of(c.a), product_of(c.b)), c.want);
  }
}

// A product is always related to itself. When both products have families, only the families
// count, so 7 and 8 with the same group 5 are unrelated. When either side lacks a family, the
// variant group decides, in both directions. With no groups at all, only the product itself is
// related.
TEST(CatalogRules, RelatedProductsOfACard) {
  struct Case {
    std::string_view name;
    Item p, card;
    bool want;
  };
  const Case cases[] = {
      {"itself", {1, "", {}, {}}, {1, "", {}, {}}, true},
      {"same family", {1, "", 7, 1}, {2, "", 7, 2}, true},
      {"families differ, same variant group", {1, "", 7, 5}, {2, "", 8, 5}, false},
      {"family 7 / group 5 and no family / group 5", {1, "", 7, 5}, {2, "", {}, 5}, true},
      {"and the other way round", {2, "", {}, 5}, {1, "", 7, 5}, true},
      {"same variant group, no families", {1, "", {}, 5}, {2, "", {}, 5}, true},
      {"variant groups differ", {1, "", {}, 5}, {2, "", {}, 6}, false},
      {"no groups at all", {1, "", {}, {}}, {2, "", {}, {}}, false},
      {"one without a variant group", {1, "", {}, 5}, {2, "", {}, {}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_related_product(product_of(c.p), product_of(c.card)), c.want);
  }
}

// The white space at both ends here is multi-byte, so trimming works on Unicode characters, not
// only ASCII spaces. Lower-casing leaves "strasse" at the same length.
TEST(CatalogRules, QueryIsTrimmedOfUnicodeWhiteSpaceAndLowerCased) {
  struct Case {
    std::string_view query, want;
  };
  const Case cases[] = {
      {"   ", ""},
      {"\xC2\xA0" "ЁЛКА\xE3\x80\x80", "ёлка"},
      {"  Футболка XL ", "футболка xl"},
      {"STRASSE", "strasse"},
      {"İ", "i\xCC\x87"},  // the full mapping, not one letter for one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(normalize_query(c.query), c.want);
  }
}

// The catalogue's order, the rules' way: every product of it tested with the rule, first 500.
std::vector<std::uint32_t> related_in_order(const std::vector<Product>& products, const Product& card) {
  std::vector<std::uint32_t> out;
  // The collected values are positions in `products`, not product identifiers, and collection
  // stops at 500 matches.
  for (std::uint32_t i = 0; i < products.size() && out.size() < 500; ++i)
    if (is_related_product(products[i], card)) out.push_back(i);
  return out;
}

// 620 products in family 3 have identifiers 1000 down to 381 and sizes "0" to "619". After the
// rotation the order is large items 610–619, then the six small ones, then large items 0–609.
// `products[0]` is therefore a family-3 product with 620 relatives, cut to 500.
TEST(CatalogIndex, CardSizesAreTheRelatedProductsInCatalogueOrderFirst500) {
  std::vector<Item> items;
  for (std::uint64_t i = 0; i < 620; ++i) items.push_back({1000 - i, "Большая модель", 3, {}, std::to_string(i)});
  items.push_back({5, "a", 7, 5});
  items.push_back({6, "b", {}, 5});
  items.push_back({7, "c", 8, 5});
  items.push_back({8, "d", {}, {}});
  items.push_back({9, "e", 7, {}});
  items.push_back({10, "f", {}, 6});
  std::rotate(items.begin(), items.begin() + 610, items.end());  // the small ones among the large one
  const auto products = brovik::testing::products_of(items);
  const auto catalog = Catalog::build(products);
  // Every product, the small and the large ones alike, is used as a card.
  for (const Product& card : products) {
    SCOPED_TRACE(card.id);
    EXPECT_EQ(catalog->card_sizes(card), related_in_order(products, card));
  }
  EXPECT_EQ(catalog->card_sizes(products[0]).size(), 500u);
  // A card whose product has left the catalogue lists the products that are still related.
  const Product gone = product_of({77, "gone", {}, 5});
  EXPECT_EQ(catalog->card_sizes(gone), related_in_order(products, gone));
  EXPECT_EQ(catalog->card_sizes(gone).size(), 3u);
}

TEST(CatalogIndex, BarcodeLookupAnswersAsTheScanOfTheList) {
  const auto products = brovik::testing::products_of({
      {1, "a", {}, {}, "", "", {"4600000000001", "4600000000001"}},
      {2, "b", {}, {}, "", "", {"2000000000002"}},
      {3, "c", {}, {}, "", "", {"2000000000002", "ABC"}},
      {4, "d", {}, {}, "", "", {"x\r"}},
  });
  const auto catalog = Catalog::build(products);
  // `too_long` is one byte over `kMaxScannedCode` and `longest` is exactly at it, testing the
  // limit from both sides.
  const std::string too_long(kMaxScannedCode + 1, '7');
  const std::string longest(kMaxScannedCode, '7');
  for (const std::string code : {"4600000000001", "4600000000001\r\n", "2000000000002", "ABC", "abc", "\r\n", "",
                                 "460000000000", "x", "x\r", too_long.c_str(), longest.c_str()}) {
    SCOPED_TRACE(code);
    const auto want = find_product_by_barcode(products, code);
    const auto got = catalog->find_by_barcode(code);
    // `ASSERT` stops the case here, because reading `value()` or `error()` from the wrong side
    // would be invalid.
    ASSERT_EQ(got.has_value(), want.has_value());
    if (want) {
      EXPECT_EQ(got.value()->id, want.value()->id);
    } else {
      EXPECT_EQ(got.error(), want.error());
    }
  }
  // Product 1's duplicate is within one product. This code is on two different products, hence
  // this error.
  EXPECT_EQ(catalog->find_by_barcode("2000000000002").error(), text::barcode_of_several_products);
  EXPECT_EQ(catalog->find_by_barcode(too_long).error(), text::scan_product_barcode);
}

// The catalogue's search against the rule applied to one product after another, over needles
// at the edges of the texts searched side by side: the first bytes of the first product, the last
// bytes of the last one, the ends of neighbouring texts put together, and needles of every length.
TEST(CatalogIndex, SearchFindsWhatTheRuleFindsProductByProduct) {
  std::vector<Product> products = brovik::testing::products_of({
      {1, "Альфа начало", {}, {}, "", "", {"111"}},
      {2, "222 бета", {}, {}, "", "", {}, {}, "ART-2"},
      {3, "я", {}, {}, "", "", {}, {}, "a"},
      {4, "Шапка", {}, {}, "", "", {"4600000000000"}, {{"Материал", "хлопок"}}},
  });
  const auto middle = brovik::testing::sample_catalog(300, 10);
  products.insert(products.end(), middle.begin(), middle.end());
  products.push_back(product_of(
      {5, "Куртка зимняя с капюшоном, тёмно-синяя", {}, {}, "XXL", "тёмно-синий", {"4600000000017", "2900000099990"}}));
  const auto catalog = Catalog::build(products);

  // Needles such as "111222", "бетаart" and "шапкаart" join the end of one product's text to the
  // start of the next one's. A match there would mean the search ran across two texts. The
  // 5000-byte needle is longer than any text.
  std::vector<std::string> needles = {
      "аль", "альфа начало", "111222", "111\xFF" "222", "бета" "art", "шапкаart", "яa", "я",
      "a", "4", "ж", "ё", "ку", "-s", "-x", "art", "000000", "0000000000000", "4600000000000", "46000000000000",
      "95% хлопок, 5% эластан", "тёмно-синий", "тёмно-синяя",
      "куртка зимняя с капюшоном, тёмно-синяя",
      "99990", "2900000099990", "2900000099990\xFF", "brv-", "xxl", "Шапка", std::string(5000, 'x'),
  };
  // Every prefix of the first text and every suffix of the last one, byte by byte.
  const std::string first_name = "альфа начало", last_code = "2900000099990";
  // Byte-wise prefixes and suffixes also cut multi-byte letters in half, so both sides must agree
  // on partial characters.
  for (std::size_t n = 1; n <= first_name.size(); ++n) needles.push_back(first_name.substr(0, n));
  for (std::size_t n = 1; n <= last_code.size(); ++n) needles.push_back(last_code.substr(last_code.size() - n));

  // Both subsets are filled in ascending order, which the `binary_search` below requires.
  std::vector<std::uint32_t> every_other, all_but_a_few;
  for (std::uint32_t i = 0; i < products.size(); ++i) {
    if (i % 2 == 0) every_other.push_back(i);
    if (i % 37 != 5) all_but_a_few.push_back(i);
  }
  for (const std::string& needle : needles) {
    // The rule's answer is computed once per needle and reused for all three subsets.
    std::vector<bool> want(products.size());
    for (std::size_t i = 0; i < products.size(); ++i) want[i] = product_matches_query(products[i], needle);
    using Among = const std::vector<std::uint32_t>*;
    // `nullptr` means the whole catalogue. Otherwise only positions listed in the subset may be
    // returned.
    for (const Among among : {Among{nullptr}, Among{&every_other}, Among{&all_but_a_few}}) {
      SCOPED_TRACE(::testing::Message() << "needle \"" << needle.substr(0, 40) << "\" ("
                                      << needle.size() << " bytes), among "
                                      << (among == nullptr ? products.size() : among->size()));
      std::vector<std::uint32_t> expected;
      for (std::uint32_t i = 0; i < products.size(); ++i)
        if (want[i] && (among == nullptr || std::binary_search(among->begin(), among->end(), i)))
          expected.push_back(i);
      std::vector<std::uint32_t> found = {7};  // appended to, not replaced
      catalog->search(needle, among, found);
      expected.insert(expected.begin(), 7);
      // Results are positions in ascending catalogue order, after whatever `found` already held.
      EXPECT_EQ(found, expected);
    }
  }
}

TEST(CatalogIndex, ProductsByIdentifier) {
  const auto catalog = Catalog::build(brovik::testing::products_of({{30, "a"}, {10, "b"}, {20, "c"}}));
  // `index_of` gives the position in build order, so 10 is at 1 even though 30 comes first. An
  // unknown identifier and the empty catalogue both give `nullptr` from `find`.
  EXPECT_EQ(catalog->index_of(10), 1u);
  EXPECT_EQ(catalog->find(20)->name, "c");
  EXPECT_EQ(catalog->find(40), nullptr);
  EXPECT_EQ(Catalog::empty()->find(10), nullptr);
  EXPECT_EQ(Catalog::empty()->version(), 0u);
}

}  // namespace
}  // namespace brovik::app
