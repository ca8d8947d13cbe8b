// Where the screens put things, in headless frames of the 1280 × 820 window: the floating
// windows open over the central area with the header and the navigation in sight, the product
// card's size table fits the card and a newly chosen product is shown from its top, the store
// list shows the whole name of the store, and an unknown code is said by the scan field.
#include <gtest/gtest.h>

#include <functional>

#include "app/headless_ui.hpp"
#include "app/screen_fixture.hpp"
#include "app/window/retail_window.hpp"
#include "store/drafts.hpp"

namespace brovik::app {
namespace {

using testing::sellable_product;

class ScreenPlaces : public ::testing::Test, public SignedInWindow {
 protected:
  ScreenPlaces() {
    sign_in();
    ui_.draw_with(app(), [this] {
      begin_photo_frame(photos_of(app()));
      draw_frame(app(), false);
    });
    ui_.frame();
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) ui_.frame();
  }

  HeadlessUi ui_;
};

TEST_F(ScreenPlaces, FloatingWindowsOpenOverTheCentralArea) {
  const Product product = sellable_product(10, "Футболка", 15000);
  struct Case {
    const char* window;
    std::function<void(RetailApp&)> open;
    std::function<void(RetailApp&)> close;
  };
  const Case cases[] = {
      {"Фотография товара", [&](RetailApp& a) { open_photo_window(a, product); }, close_photo_window},
      {"Печать этикетки товара", [&](RetailApp& a) { print_product_label(a, product); }, close_label_dialog},
      {"Продажи и отправка в Brovik", [](RetailApp& a) { sales_of(a).sales_window_open = true; },
       [](RetailApp& a) { sales_of(a).sales_window_open = false; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window);
    // Opened twice: the second time it comes back to the same place.
    for (int opening = 0; opening < 2; ++opening) {
      labels_of(app()).print_busy = false;
      c.open(app());
      frames(2);
      const ImGuiWindow* window = ui_.window(c.window);
      ASSERT_NE(window, nullptr);
      const ImGuiWindow* header = ui_.window("header");
      const ImGuiWindow* navigation = ui_.window("navigation");
      EXPECT_GE(window->Pos.y, header->Pos.y + header->Size.y) << "below the header";
      EXPECT_GE(window->Pos.x, navigation->Pos.x + navigation->Size.x) << "right of the navigation";
      c.close(app());
      frames(1);
      ASSERT_EQ(ui_.window(c.window), nullptr);
    }
  }
}

// A model of two sizes with the widest figures a store may hold, and their snapshots with a
// long cell name and a time.
class CardPlaces : public ScreenPlaces {
 protected:
  CardPlaces() {
    std::vector<Product> products;
    for (std::uint64_t id : {10u, 11u}) {
      Product p = sellable_product(id, "Носки хлопковые, 3 пары", 34900);
      p.details.family_id = 7;
      p.details.size = id == 10 ? "23-25" : "27-29";
      p.details.color = "бордовый";
      for (int i = 0; i < 12; ++i) p.details.attributes.append("Характеристика " + std::to_string(i), "значение");
      products.push_back(std::move(p));
    }
    products.push_back(sellable_product(20, "Куртка", 990000));
    catalogue_of(app()).catalog = Catalog::build(products);
    app().section = Section::Products;
    select_product(app(), products[0]);
    ProductCardState& card = card_of(app());
    card.stock = StockView{kStore,
                           {Stock{10, -1234567, 1234567, "Склад у примерочной, стеллаж 12, полка 4", 1'800'000'000},
                            Stock{11, 26, 0, std::nullopt, 1'800'000'000}}};
    ++card.stock_revision;
    frames(3);
  }

  ImGuiWindow* card() { return ui_.window("central/product-detail"); }
  ImGuiTable* size_table() {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    for (int i = 0; i < g.Tables.GetMapSize(); ++i)
      if (ImGuiTable* table = g.Tables.TryGetMapData(i); table != nullptr && table->OuterWindow == card() &&
                                                          table->ColumnsCount == 3)
        return table;
    return nullptr;
  }
};

TEST_F(CardPlaces, TheSizeTableFitsTheCardWithNothingCutOff) {
  ImGuiTable* table = size_table();
  ASSERT_NE(table, nullptr);
  EXPECT_LE(table->OuterRect.Max.x, card()->WorkRect.Max.x);
  for (int column = 0; column < table->ColumnsCount; ++column) {
    SCOPED_TRACE(column);
    const ImGuiTableColumn& c = table->Columns[column];
    EXPECT_LE(c.ContentMaxXUnfrozen, c.ClipRect.Max.x + 0.5f) << "what the column holds is wider than it";
  }
}

TEST_F(CardPlaces, AnotherProductIsShownFromItsTop) {
  ImGui::SetScrollY(card(), 400.0f);
  frames(2);
  ASSERT_GT(card()->Scroll.y, 0.0f) << "the card is long enough to scroll";
  // The same product drawn again keeps its place.
  frames(2);
  EXPECT_GT(card()->Scroll.y, 0.0f);
  select_product(app(), *catalogue_of(app()).catalog->find(11));
  frames(2);
  EXPECT_EQ(card()->Scroll.y, 0.0f);
}

TEST_F(ScreenPlaces, TheStoreListShowsTheWholeNameOfTheStore) {
  app().sale_scope->warehouses[0].name = "Магазин «Тверская, 12»";
  frames(2);
  const ImRect list = ui_.item("navigation/navigation-scroll", "##warehouse");
  ASSERT_GT(list.GetWidth(), 0.0f);
  const ImGuiStyle& style = ImGui::GetStyle();
  // The name from the frame's left padding to the arrow, which is one frame high and wide.
  const float name_room = list.GetWidth() - style.FramePadding.x - list.GetHeight();
  EXPECT_GE(name_room, ImGui::CalcTextSize("Магазин «Тверская, 12»").x);
}

TEST_F(ScreenPlaces, AnUnknownCodeIsSaidByTheScanFieldUntilTheNextScan) {
  catalogue_of(app()).catalog = Catalog::build({[] {
    Product p = sellable_product(10, "Футболка", 15000);
    p.barcodes = {"4600000000011"};
    return p;
  }()});
  app().section = Section::Selling;
  const std::vector<CartLine> lines{{sellable_product(11, "Носки", 500), 1}};
  ASSERT_TRUE(save_draft(*app().local_store, static_cast<std::int64_t>(kStore), lines, std::nullopt));
  cart_of(app()).lines = lines;
  frames(2);
  const float lines_top = ui_.window("central/sale-lines")->Pos.y;
  ui_.click(ui_.item("central", "##scan"));
  ui_.type("4600000000099");
  ui_.press_enter();
  EXPECT_EQ(cart_of(app()).scan_failure, "Товар с таким штрихкодом не найден.");
  EXPECT_EQ(app().status_text, cart_of(app()).scan_failure);
  frames(1);
  // Drawn between the scan field and the lines.
  EXPECT_GT(ui_.window("central/sale-lines")->Pos.y, lines_top);

  // Correcting the code takes the line away.
  ui_.type("0");
  EXPECT_EQ(cart_of(app()).scan_failure, "");
  frames(1);
  EXPECT_EQ(ui_.window("central/sale-lines")->Pos.y, lines_top);

  // A code that is found leaves none.
  cart_of(app()).scan_input = "4600000000099";
  scan_barcode(app());
  ASSERT_FALSE(cart_of(app()).scan_failure.empty());
  cart_of(app()).scan_input = "4600000000011";
  scan_barcode(app());
  EXPECT_EQ(cart_of(app()).scan_failure, "");
}

}  // namespace
}  // namespace brovik::app
