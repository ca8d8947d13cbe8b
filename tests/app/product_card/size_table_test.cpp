/*
 * Tests the product card's size table helpers, which only turn catalogue and stock data into
 * strings and rows. size_label names one size from its size and colour, or from its article when
 * both are blank. size_snapshot picks a size's stock entry, and stock_cells turns that entry, or
 * its absence, into the card's text cells. size_table chains them: for the product shown, it lists
 * the sizes of its group in catalogue order and marks the product's own row. The products are
 * built from the catalogue fixture's Item records.
 */
#include "app/product_card/size_table.hpp"

#include <gtest/gtest.h>


#include "app/catalogue/catalogue_fixture.hpp"
#include "model/text_helpers.hpp"

namespace brovik::app {
namespace {

using brovik::testing::Item;
using brovik::testing::product_of;

// Size and colour are joined by one space even when one of them is empty, so "XL " and " чёрный"
// keep that space; the article is used only when both are empty or hold nothing but white space.
TEST(CatalogCard, SizeLabelIsSizeAndColourOrTheArticle) {
  struct Case {
    std::string_view name;
    Item item;
    std::string_view want;
  };
  const Case cases[] = {
      {"both", {1, "", {}, {}, "XL", "чёрный", {}, {}, "A-1"}, "XL чёрный"},
      {"size only", {1, "", {}, {}, "XL", "", {}, {}, "A-1"}, "XL "},
      {"colour only", {1, "", {}, {}, "", "чёрный", {}, {}, "A-1"}, " чёрный"},
      {"neither: the article", {1, "", {}, {}, "", "", {}, {}, "A-1"}, "A-1"},
      {"only white space: the article", {1, "", {}, {}, "\xC2\xA0", " ", {}, {}, "A-1"}, "A-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(size_label(product_of(c.item)), c.want);
  }
}

// A snapshot is found only when the shown stock's store and the selected store are both set and
// equal; every other case, and a product with no entry such as 3, gives dashes with no location
// and no time.
TEST(CatalogCard, StockIsShownOnlyForTheSelectedStore) {
  const std::vector<Stock> shown = {{1, 5, 1, "A-3", 1'700'000'000}, {2, -2, 0, std::nullopt, 1'700'000'000}};
  struct Case {
    std::string_view name;
    std::optional<std::uint64_t> shown_store, selected;
    std::uint64_t product;
    StockCells want;
  };
  // The expected time comes from the same formatting helper fed the same seconds as text, so the
  // check follows whatever format that helper produces.
  const std::string when = format_stored_time("1700000000");
  const Case cases[] = {
      {"the selected store's stock", 11, 11, 1, {"5", "1", "A-3", when}},
      {"no cell; a negative quantity keeps its sign", 11, 11, 2, {"-2", "0", "Ячейка не указана", when}},
      {"a size without a snapshot", 11, 11, 3, {"—", "—", std::nullopt, std::nullopt}},
      {"stock of store A while B is selected", 11, 12, 1, {"—", "—", std::nullopt, std::nullopt}},
      {"no store selected", 11, std::nullopt, 1, {"—", "—", std::nullopt, std::nullopt}},
      {"no stock shown", std::nullopt, 11, 1, {"—", "—", std::nullopt, std::nullopt}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(stock_cells(size_snapshot(c.shown_store, shown, c.selected, c.product)), c.want);
  }
  // A time at the largest std::uint64_t value cannot be shown as a date, so the time cell reads
  // "время неизвестно" instead.
  const Stock late{1, 1, 1, std::nullopt, 18'446'744'073'709'551'615u};
  EXPECT_EQ(stock_cells(&late).time, "время неизвестно");
}

// Products 3, 1 and 2 share group 7 and product 9 belongs to group 8, so the table for product 1
// has three rows in input order: 3, 1, 2. Only product 1 has stock and is the selected row;
// product 2 has no size or colour, so its label is its article.
TEST(CatalogCard, SizeTableListsTheSizesInCatalogueOrderWithTheirStock) {
  const auto catalog = Catalog::build(brovik::testing::products_of({
      {3, "Футболка", 7, {}, "XL", "белый"},
      {1, "Футболка", 7, {}, "S", "белый"},
      {9, "Другая", 8, {}, "S", ""},
      {2, "Футболка", 7, {}, "", "", {}, {}, "FT-2"},
  }));
  const std::vector<Stock> shown = {{1, 4, 0, "B-1", 1'700'000'000}};
  const auto rows = size_table(*catalog, *catalog->find(1), 11, shown, 11);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].label, "XL белый");
  EXPECT_EQ(rows[1].label, "S белый");
  EXPECT_EQ(rows[2].label, "FT-2");
  EXPECT_FALSE(rows[0].selected);
  EXPECT_TRUE(rows[1].selected);
  EXPECT_EQ(rows[0].stock.quantity, "—");
  EXPECT_EQ(rows[1].stock.quantity, "4");
  EXPECT_EQ(rows[1].stock.location, "B-1");

  // A product without family and variant group is its own one size.
  const auto single = Catalog::build(brovik::testing::products_of({{5, "Шапка"}, {6, "Шапка"}}));
  // Two products with the same name but no group still give one row each, never a shared table.
  EXPECT_EQ(size_table(*single, *single->find(5), std::nullopt, {}, std::nullopt).size(), 1u);
}

}  // namespace
}  // namespace brovik::app
