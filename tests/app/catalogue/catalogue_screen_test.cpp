// The section "Товары" in headless frames: "В корзину" in a row selects the product and adds it
// through the cart, the cart buttons without a store, the search field and the collapse button
// driving the kept rows, and a frame that changes nothing: no allocation, nothing rebuilt.
#include <gtest/gtest.h>

#include <atomic>

#include "app/catalogue/index.hpp"
#include "app/catalogue/texts.hpp"
#include "app/headless_ui.hpp"
#include "app/labels/texts.hpp"
#include "app/screen_fixture.hpp"
#include "app/window/retail_window.hpp"
#include "store/drafts.hpp"

#if defined(__SANITIZE_ADDRESS__)
#define BROVIK_COUNTS_ALLOCATIONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BROVIK_COUNTS_ALLOCATIONS 1
#endif
#endif
#ifdef BROVIK_COUNTS_ALLOCATIONS
// The sanitizers' allocator interface (its header is not installed with every compiler).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace brovik::app {
namespace {

using testing::sellable_product;

#ifdef BROVIK_COUNTS_ALLOCATIONS
// The sanitizer's allocator calls these for every allocation of the process; hooks cannot be
// taken back, so they count only while asked to.
std::atomic<bool> g_counting{false};
std::atomic<std::uint64_t> g_allocations{0};
void count_malloc(const volatile void*, std::size_t) {
  if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
}
void ignore_free(const volatile void*) {}
#endif

// A model of three sizes (family 7), a product of its own, and socks with a photo address.
std::vector<Product> catalogue() {
  std::vector<Product> products;
  for (const auto& [id, size] : {std::pair{10u, "L"}, std::pair{11u, "S"}, std::pair{12u, "M"}}) {
    Product p = sellable_product(id, "Футболка", 15000);
    p.details.family_id = 7;
    p.details.size = size;
    p.barcodes = {"46000000000" + std::to_string(id)};
    products.push_back(std::move(p));
  }
  products.push_back(sellable_product(20, "Куртка", 990000));
  Product socks = sellable_product(30, "Носки", 500);
  socks.image_url = "https://img.example/30.jpg";
  products.push_back(std::move(socks));
  return products;
}

class CatalogueScreen : public ::testing::Test, public SignedInWindow {
 protected:
  CatalogueScreen() {
    sign_in();
    app().section = Section::Products;
    catalogue_of(app()).catalog = Catalog::build(catalogue());
    ui_.draw_with(app(), [this] { draw_frame(app(), false); });
    ui_.frame();
  }

  // The catalogue index of a product, which the rows push as their id.
  int index_of(std::uint64_t id) { return static_cast<int>(*catalogue_of(app()).catalog->index_of(id)); }
  ImRect in_list(std::uint64_t id, std::string_view label) {
    return ui_.item("central/catalog-product-list", index_of(id), label);
  }
  std::size_t rows() { return catalogue_of(app()).list.rows().size(); }

  HeadlessUi ui_;
};

TEST_F(CatalogueScreen, AnotherStoreAsksTheCardsStockThere) {
  ui_.click(in_list(11, "##cart"));
  ASSERT_EQ(sent_to_main().size(), 1u);
  app().main_commands_out = 0;
  choose_store(app(), kOtherStore);
  ASSERT_TRUE(card_of(app()).product.has_value());
  EXPECT_EQ(card_of(app()).product->id, 11u);
  auto sent = sent_to_main();
  ASSERT_EQ(sent.size(), 1u);
  const auto& load = std::get<worker::command::LoadStock>(sent[0]);
  EXPECT_EQ(load.warehouse_id, kOtherStore);
  EXPECT_EQ(load.product_ids, (std::vector<std::uint64_t>{10, 11, 12}));
}

TEST_F(CatalogueScreen, ARowsCartButtonSelectsTheProductAndAddsOneUnit) {
  const ImRect cart = in_list(11, "##cart");
  ASSERT_GT(cart.GetArea(), 0.0f);
  ui_.click(cart);
  ASSERT_TRUE(card_of(app()).product.has_value());
  EXPECT_EQ(card_of(app()).product->id, 11u);
  ASSERT_EQ(cart_of(app()).lines.size(), 1u);
  EXPECT_EQ(cart_of(app()).lines[0].product.id, 11u);
  EXPECT_EQ(cart_of(app()).lines[0].quantity, 1u);
  // Selecting asked for the stock of the model's three sizes in the selected store.
  auto sent = sent_to_main();
  ASSERT_EQ(sent.size(), 1u);
  const auto& load = std::get<worker::command::LoadStock>(sent[0]);
  EXPECT_EQ(load.warehouse_id, kStore);
  EXPECT_EQ(load.product_ids, (std::vector<std::uint64_t>{10, 11, 12}));

  app().main_commands_out = 0;
  ui_.click(in_list(11, "##cart"));
  ASSERT_EQ(cart_of(app()).lines.size(), 1u);
  EXPECT_EQ(cart_of(app()).lines[0].quantity, 2u);
  auto draft = load_draft(*app().local_store, static_cast<std::int64_t>(kStore));
  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->lines, cart_of(app()).lines);
}

TEST_F(CatalogueScreen, ARowsLabelButtonOpensTheLabelDialogForThatRowsProduct) {
  // The middle size of a model of three: a dialog of the model's first row would be wrong.
  ui_.click(in_list(11, "##label"));
  ASSERT_TRUE(labels_of(app()).product.has_value());
  EXPECT_EQ(labels_of(app()).product->id, 11u);
  ui_.frame();
  EXPECT_GT(ui_.item(text::label_dialog_title, text::label_render).GetArea(), 0.0f);
  // Only the dialog: nothing went into the cart and the card was not switched.
  EXPECT_TRUE(cart_of(app()).lines.empty());
  EXPECT_FALSE(card_of(app()).product.has_value());
}

TEST_F(CatalogueScreen, TheCardsCartButtonAddsTheCardsProduct) {
  ui_.click(in_list(20, "##cart"));
  app().main_commands_out = 0;
  ui_.frame();
  ui_.click(ui_.item("central/product-detail", text::to_cart));
  ASSERT_EQ(cart_of(app()).lines.size(), 1u);
  EXPECT_EQ(cart_of(app()).lines[0].product.id, 20u);
  EXPECT_EQ(cart_of(app()).lines[0].quantity, 2u);
}

TEST_F(CatalogueScreen, WithoutAStoreNothingGoesToTheCartAndNothingIsImported) {
  app().selected_store.reset();
  card_of(app()).product = catalogue()[3];
  ui_.frame();
  ui_.click(in_list(20, "##cart"));
  ui_.click(ui_.item("central/product-detail", text::to_cart));
  ui_.click(ui_.item("central", text::refresh_from_brovik));
  EXPECT_TRUE(cart_of(app()).lines.empty());
  EXPECT_TRUE(sent_to_main().empty());
  EXPECT_FALSE(catalogue_of(app()).import_progress.has_value());
  // The control: with the store the same clicks add and import.
  app().selected_store = kStore;
  ui_.frame();
  ui_.click(in_list(20, "##cart"));
  EXPECT_EQ(cart_of(app()).lines.size(), 1u);
}

TEST_F(CatalogueScreen, TheSearchFieldAndTheCollapseButtonChangeTheRows) {
  // Grouped: the model's header and three sizes, the jacket's and the socks' headers and rows.
  EXPECT_EQ(rows(), 8u);
  ui_.click(ui_.item("central", "##catalog-search"));
  ui_.type("46000000000");
  ui_.frame();
  EXPECT_EQ(catalogue_of(app()).picker_query, "46000000000");
  EXPECT_EQ(catalogue_of(app()).list.match_count(), 3u);
  EXPECT_EQ(rows(), 4u);

  // The model's header row is drawn with its first size after ordering, S.
  ui_.click(in_list(11, "−##model"));
  ui_.frame();
  EXPECT_TRUE(catalogue_of(app()).collapsed_groups.contains(GroupKey{GroupKey::Kind::Family, 7}));
  EXPECT_EQ(rows(), 1u);
  ui_.click(in_list(11, "+##model"));
  ui_.frame();
  EXPECT_TRUE(catalogue_of(app()).collapsed_groups.empty());
  EXPECT_EQ(rows(), 4u);
}

TEST_F(CatalogueScreen, AFrameThatChangesNothingAllocatesAndRebuildsNothing) {
#ifndef BROVIK_COUNTS_ALLOCATIONS
  GTEST_SKIP() << "allocations are counted through the sanitizer's allocator";
#else
  static const bool hooked = __sanitizer_install_malloc_and_free_hooks(count_malloc, ignore_free) != 0;
  ASSERT_TRUE(hooked);
  // A card with its stock, a photo asked for, an import running: everything the screen shows.
  ui_.click(in_list(11, "##cart"));
  ASSERT_TRUE(card_of(app()).product.has_value());
  card_of(app()).stock = StockView{kStore, {Stock{10, 4, 1, std::string("A-1"), kNow}}};
  ++card_of(app()).stock_revision;
  catalogue_of(app()).import_progress = api::ImportProgress{500, 120, 2, api::ImportStage::Fetching};
  catalogue_of(app()).import_started = monotonic_;
  for (int i = 0; i < 3; ++i) ui_.frame();
  const std::size_t sizes_built = card_of(app()).sizes.built;

  g_allocations = 0;
  g_counting = true;
  for (int i = 0; i < 20; ++i) ui_.frame();
  g_counting = false;
  EXPECT_EQ(g_allocations.load(), 0u);
  const CatalogView::Work& work = catalogue_of(app()).list.last_work();
  EXPECT_FALSE(work.searched || work.ordered || work.rows || work.offsets);
  EXPECT_EQ(card_of(app()).sizes.built, sizes_built);

  // The controls: a typed letter is searched; new stock composes the size table again, which
  // the counter sees allocate.
  catalogue_of(app()).picker_query = "ф";
  ui_.frame();
  EXPECT_TRUE(catalogue_of(app()).list.last_work().searched);
  ++card_of(app()).stock_revision;
  g_counting = true;
  ui_.frame();
  g_counting = false;
  EXPECT_EQ(card_of(app()).sizes.built, sizes_built + 1);
  EXPECT_GT(g_allocations.load(), 0u);
#endif
}

}  // namespace
}  // namespace brovik::app
