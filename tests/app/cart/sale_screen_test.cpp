// The sale screen in headless frames: Enter in the scan field puts the product in the cart and
// leaves the field ready for the next scan; the line buttons store their change; the photos of
// a long cart are asked for while their cards are in view and the photo map holds nothing for
// them, never twice while an answer is awaited.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/headless_ui.hpp"
#include "app/screen_fixture.hpp"
#include "app/window/retail_window.hpp"
#include "store/checkout/checkouts.hpp"
#include "store/drafts.hpp"

namespace brovik::app {
namespace {

using testing::sellable_product;

Product with_code(std::uint64_t id, std::string name, std::string code) {
  Product p = sellable_product(id, std::move(name), 15000);
  p.barcodes = {std::move(code)};
  return p;
}

class SaleScreen : public ::testing::Test, public SignedInWindow {
 protected:
  SaleScreen() {
    sign_in();
    catalogue_of(app()).catalog =
        Catalog::build({with_code(10, "Футболка", "4600000000011"), with_code(11, "Носки", "4600000000028")});
    // As the window's frame does before drawing: the photos drawn in the last frame become those
    // drawn before.
    ui_.draw_with(app(), [this] {
      begin_photo_frame(photos_of(app()));
      draw_frame(app(), false);
    });
    ui_.frame();
  }

  Draft stored() { return load_draft(*app().local_store, static_cast<std::int64_t>(kStore)).value(); }
  void store_cart(std::vector<CartLine> lines) {
    ASSERT_TRUE(save_draft(*app().local_store, static_cast<std::int64_t>(kStore), lines, std::nullopt));
    cart_of(app()).lines = std::move(lines);
    ui_.frame();
  }
  std::vector<std::uint32_t> quantities() {
    std::vector<std::uint32_t> out;
    for (const CartLine& line : cart_of(app()).lines) out.push_back(line.quantity);
    return out;
  }
  void click_line(int line, std::string_view label) { ui_.click(ui_.item("central/sale-lines", line, label)); }

  HeadlessUi ui_;
};

TEST_F(SaleScreen, EnterInTheScanFieldAddsTheProductAndTheNextScanNeedsNoClick) {
  ui_.click(ui_.item("central", "##scan"));
  ui_.type("4600000000011");
  ui_.press_enter();
  ASSERT_EQ(cart_of(app()).lines.size(), 1u);
  EXPECT_EQ(cart_of(app()).lines[0].product.id, 10u);
  EXPECT_TRUE(cart_of(app()).scan_input.empty());
  EXPECT_EQ(stored().lines, cart_of(app()).lines);

  ui_.type("4600000000028");
  ui_.press_enter();
  ui_.type("4600000000011");
  ui_.press_enter();
  EXPECT_EQ(quantities(), (std::vector<std::uint32_t>{2, 1}));
  EXPECT_EQ(stored().lines, cart_of(app()).lines);
  EXPECT_EQ(app().status_text, "Черновик сохранён на этом компьютере.");
}

TEST_F(SaleScreen, AnUnknownCodeStaysInTheFieldWithTheReason) {
  ui_.click(ui_.item("central", "##scan"));
  ui_.type("4600000000099");
  ui_.press_enter();
  EXPECT_TRUE(cart_of(app()).lines.empty());
  EXPECT_EQ(cart_of(app()).scan_input, "4600000000099");
  EXPECT_EQ(app().status_text, "Товар с таким штрихкодом не найден.");
  ui_.press_enter();
  EXPECT_EQ(app().status_text, "Товар с таким штрихкодом не найден.");
}

TEST_F(SaleScreen, EnterInAnEmptyFieldAsksForAScan) {
  ui_.click(ui_.item("central", "##scan"));
  ui_.press_enter();
  EXPECT_EQ(app().status_text, "Отсканируйте штрихкод товара.");
  EXPECT_TRUE(cart_of(app()).lines.empty());
}

TEST_F(SaleScreen, TheLineButtonsStoreTheirChange) {
  store_cart({{sellable_product(10, "Футболка", 15000), 2}, {sellable_product(11, "Носки", 500), 1},
              {sellable_product(12, "Шапка", 900), 5}});
  click_line(0, "+");
  EXPECT_EQ(quantities(), (std::vector<std::uint32_t>{3, 1, 5}));
  click_line(0, "−");
  EXPECT_EQ(quantities(), (std::vector<std::uint32_t>{2, 1, 5}));
  click_line(1, "−");  // a quantity of one: the line goes
  EXPECT_EQ(quantities(), (std::vector<std::uint32_t>{2, 5}));
  click_line(1, "Удалить");
  EXPECT_EQ(quantities(), (std::vector<std::uint32_t>{2}));
  EXPECT_EQ(stored().lines, cart_of(app()).lines);
  click_line(0, "Удалить");
  EXPECT_TRUE(cart_of(app()).lines.empty());
  EXPECT_TRUE(stored().lines.empty());
}

TEST_F(SaleScreen, PlusIsDisabledAtTheLineLimit) {
  store_cart({{sellable_product(10, "Футболка", 15000), 9999}});
  click_line(0, "+");
  EXPECT_EQ(quantities(), (std::vector<std::uint32_t>{9999}));
  EXPECT_TRUE(app().status_text.empty());
}

TEST_F(SaleScreen, AnEditTheStoreRefusesLeavesTheLine) {
  const std::vector<CartLine> lines{{sellable_product(10, "Футболка", 15000), 1}};
  store_cart(lines);
  Intent intent = testing::valid_intent();
  intent.draft.lines = lines;
  intent.total_minor = intent.received_minor = 15000;
  ASSERT_TRUE(begin_checkout(*app().local_store, intent));
  // The screen is drawn disabled while the window knows of the checkout; here it does not yet.
  click_line(0, "+");
  EXPECT_EQ(quantities(), (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(app().status_text, "Текущая оплата ещё не завершена. Состав чека изменять нельзя.");
}

TEST_F(SaleScreen, ThePlusButtonOpensTheProductWindowWithAnEmptySearch) {
  catalogue_of(app()).picker_query = "носки";
  ui_.frame();
  ui_.click(ui_.item("central", "##add-products"));
  EXPECT_TRUE(cart_of(app()).add_products_open);
  EXPECT_TRUE(catalogue_of(app()).picker_query.empty());
  EXPECT_NE(ui_.window("Добавить товары в продажу"), nullptr);
}

TEST_F(SaleScreen, ALoadedPhotoIsAThumbnailThatOpensThePhotoWindow) {
  store_cart({{sellable_product(10, "Футболка", 15000), 1}, {sellable_product(11, "Носки", 500), 1}});
  const auto texture = std::make_shared<testing::RecordingUi::Plain>(200, 100);
  photos_of(app()).entries[10] = photo_entry::Loaded{texture, 200, 100};
  ui_.frame();
  // Left of the details, where the thumbnail stands; the line without a photo has nothing there
  // and its details start at the card's edge.
  const ImRect with_photo = ui_.item("central/sale-lines", 0, "−");
  const ImRect without_photo = ui_.item("central/sale-lines", 1, "−");
  EXPECT_GT(with_photo.Min.x, without_photo.Min.x + 90.0f);
  ui_.click(ImVec2(without_photo.Min.x + 40.0f, without_photo.Min.y - 30.0f));
  EXPECT_FALSE(photos_of(app()).product);
  ui_.click(ImVec2(without_photo.Min.x + 40.0f, with_photo.Min.y - 30.0f));
  ASSERT_TRUE(photos_of(app()).product);
  EXPECT_EQ(photos_of(app()).product->id, 10u);
}

class SalePhotos : public SaleScreen {
 protected:
  static constexpr std::uint64_t kFirst = 100;
  static constexpr int kLines = 30;

  SalePhotos() {
    std::vector<CartLine> lines;
    for (std::uint64_t i = 0; i < kLines; ++i) {
      Product p = sellable_product(kFirst + i, "Товар " + std::to_string(i), 1000);
      p.image_url = "https://basket-01.wbbasket.ru/vol1/part1/" + std::to_string(kFirst + i) + "/images/big/1.webp";
      lines.push_back({std::move(p), 1});
    }
    store_cart(std::move(lines));
  }

  // Frames drawn as the photo worker would take requests: one at a time (its channel holds
  // one), each answered with nothing before the next frame.
  std::vector<std::uint64_t> frames_taking_requests(int frames) {
    std::vector<std::uint64_t> asked;
    for (int i = 0; i < frames; ++i) {
      ui_.frame();
      while (auto request = peers().media.requests.try_receive().value) asked.push_back(request->product_id);
    }
    return asked;
  }
  // Whether the line of `product` was drawn in the last frame.
  bool in_view(std::uint64_t product) {
    return ui_.item("central/sale-lines", static_cast<int>(product - kFirst), "−").GetWidth() > 0.0f;
  }
  void scroll_lines(float notches) {
    ImGuiWindow* list = ui_.window("central/sale-lines");
    ASSERT_NE(list, nullptr);
    ImGui::GetIO().MousePos = list->InnerRect.GetCenter();
    ImGui::GetIO().MouseWheel = notches;
    ui_.frame();
    ImGui::GetIO().MouseWheel = 0.0f;
  }
};

TEST_F(SalePhotos, OnlyTheCardsInViewAskForTheirPhotos) {
  const auto asked = frames_taking_requests(20);
  ASSERT_FALSE(asked.empty());
  const std::set<std::uint64_t> distinct(asked.begin(), asked.end());
  EXPECT_EQ(distinct.size(), asked.size());
  // The window shows a handful of cards: the first lines' photos, and none further down.
  EXPECT_LT(asked.size(), 10u);
  EXPECT_EQ(*distinct.begin(), kFirst);
  EXPECT_EQ(*distinct.rbegin(), kFirst + asked.size() - 1);
}

TEST_F(SalePhotos, ALongCartAsksForEachPhotoOncePerGeneration) {
  std::vector<std::uint64_t> asked = frames_taking_requests(10);
  const std::set<std::uint64_t> first_view(asked.begin(), asked.end());
  ASSERT_TRUE(first_view.contains(kFirst));
  // Down the whole list and back up, a few cards at a time. On the way down the photo map, at
  // 24 entries, lets go of the lines no longer in view; back at the top, those lines have no
  // entry and are asked for again. A line whose photo is pending is never asked twice.
  for (const float notches : {-2.0f, 2.0f}) {
    for (int step = 0; step < 40; ++step) {
      scroll_lines(notches);
      const auto more = frames_taking_requests(6);
      EXPECT_EQ(std::set<std::uint64_t>(more.begin(), more.end()).size(), more.size());
      for (const std::uint64_t id : more) EXPECT_TRUE(in_view(id)) << id;
      asked.insert(asked.end(), more.begin(), more.end());
    }
  }
  ASSERT_EQ(ui_.window("central/sale-lines")->Scroll.y, 0.0f);
  const std::set<std::uint64_t> distinct(asked.begin(), asked.end());
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kLines));
  EXPECT_GT(std::count(asked.begin(), asked.end(), kFirst), 1) << "the first line asked again once back in view";
  EXPECT_LE(photos_of(app()).entries.size(), 24u);
  for (const std::uint64_t id : first_view) EXPECT_TRUE(photos_of(app()).entries.contains(id)) << id;
  // Frames that change nothing ask for nothing: every line in view has its entry.
  EXPECT_TRUE(frames_taking_requests(5).empty());

  // New photo settings (a new generation): the cards in view ask again, once.
  ++app().photo_generation;
  photos_of(app()).entries.clear();
  const auto again = frames_taking_requests(20);
  ASSERT_FALSE(again.empty());
  EXPECT_EQ(std::set<std::uint64_t>(again.begin(), again.end()).size(), again.size());
  EXPECT_EQ(again.front(), kFirst);
}

TEST_F(SalePhotos, AFailedPhotoIsNotAskedForEveryFrame) {
  frames_taking_requests(10);
  photos_of(app()).entries[kFirst] = photo_entry::Failed{"Фотография недоступна."};
  EXPECT_TRUE(frames_taking_requests(5).empty());
}

TEST_F(SaleScreen, ThumbnailsComeBackAfterBrowsingTheCatalogue) {
  // A cart of three lines with photos, then eighty other products browsed in "Товары" mid-sale:
  // the photo map lets the cart's photos go meanwhile, and the sale screen asks for them again.
  const auto with_photo = [](std::uint64_t id) {
    Product p = sellable_product(id, "Товар " + std::to_string(id), 1000);
    p.image_url = "https://basket-01.wbbasket.ru/vol1/part1/" + std::to_string(id) + "/images/big/1.webp";
    return p;
  };
  store_cart({{with_photo(100), 1}, {with_photo(101), 1}, {with_photo(102), 1}});
  std::vector<Product> browsed;
  for (std::uint64_t id = 200; id < 280; ++id) browsed.push_back(with_photo(id));
  const auto take_requests = [this] {
    std::set<std::uint64_t> asked;
    for (int frame = 0; frame < 6; ++frame) {
      ui_.frame();
      while (auto request = peers().media.requests.try_receive().value) {
        asked.insert(request->product_id);
        // The photo worker's answer, as the event pump records it.
        photos_of(app()).entries[request->product_id] =
            photo_entry::Loaded{std::make_shared<testing::RecordingUi::Plain>(8, 8), 8, 8};
      }
    }
    return asked;
  };
  const std::set<std::uint64_t> cart{100, 101, 102};
  EXPECT_EQ(take_requests(), cart);

  app().section = Section::Products;
  catalogue_of(app()).catalog = Catalog::build(browsed);
  for (const Product& product : browsed) {
    card_of(app()).product = product;
    take_requests();
  }
  ASSERT_FALSE(photos_of(app()).entries.contains(100)) << "the browsing let the cart's photos go";

  app().section = Section::Selling;
  EXPECT_EQ(take_requests(), cart);
  // Back on screen, each line's thumbnail stands left of its details.
  for (int line = 0; line < 3; ++line)
    EXPECT_GT(ui_.item("central/sale-lines", line, "−").Min.x, ui_.window("central/sale-lines")->InnerRect.Min.x + 90.0f)
        << line;
}

}  // namespace
}  // namespace brovik::app
