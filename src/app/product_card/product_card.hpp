#pragma once
// The product card feature: the product shown and its stock in the selected store. The stock
// is read from the account's store when a product is selected, asked of the main worker and its
// answer applied here; a change of store or a sale the service confirmed makes the figures shown
// stale, and they are dropped. The card's size table is composed when the product, the stock,
// the store or the catalogue changes, not every frame.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/product_card/size_table.hpp"
#include "model/product.hpp"
#include "model/stock.hpp"

struct ImVec2;

namespace brovik::worker::event {
struct StockLoaded;
}

namespace brovik::app {

class Catalog;
struct RetailApp;

// The stock shown in the product card and the store it belongs to.
struct StockView {
  std::uint64_t warehouse_id = 0;
  std::vector<Stock> rows;
};

// The size table as last composed, and what it was composed from.
struct SizeTable {
  std::uint64_t catalogue_version = ~std::uint64_t{0};
  std::optional<std::uint64_t> product;
  std::uint64_t stock_revision = 0;
  std::optional<std::uint64_t> store;
  std::vector<SizeRow> rows;
  std::size_t built = 0;  // how often it was composed, for the tests
};

struct ProductCardState {
  std::optional<Product> product;
  std::optional<StockView> stock;
  std::string stock_status;
  bool stock_loading = false;
  // Raised whenever `stock` changes, so that the size table knows to compose again.
  std::uint64_t stock_revision = 0;
  SizeTable sizes;
  // The product the card's scroll area last showed: another one is shown from its top.
  std::optional<std::uint64_t> scrolled_for;
};
// The session's slice of this feature.
ProductCardState& card_of(RetailApp& app);
const ProductCardState& card_of(const RetailApp& app);

// The card shows `product`: its photo is asked for, the stock shown is dropped, and with a
// store selected its sizes' saved stock is read from the account's store and fresh stock asked
// of the main worker.
void select_product(RetailApp& app, Product product);

// "Обновить": `LoadStock` for the card's sizes in the selected store, unless no store is
// selected, no product is shown, it has no sizes in the catalogue, or the main worker is busy.
void request_size_stocks(RetailApp& app);

// The size table of the frame: composed again only when the catalogue, the product, the stock
// or the selected store differs from the last time.
const std::vector<SizeRow>& card_size_table(RetailApp& app);

// The card, drawn in the right-hand column of "Товары"; the column scrolls on its own and shows
// a product chosen anew from its top.
void show_product_card_column(RetailApp& app, const ImVec2& size);
void show_product_card(RetailApp& app);

// The card's part of entering a store (core/app_state.hpp, `enter_store`): the product shown
// stays, its figures those of the new store, read from the saved snapshots at once and asked
// afresh of the service.
void enter_card_store(RetailApp& app);

// The figures shown no longer hold; `why` becomes the card's stock line (empty: none).
void drop_card_stock(ProductCardState& card, std::string_view why);

// The card shows a product just put in the cart; its stock is asked for only when the cashier
// selects it in the catalogue.
void show_in_card(ProductCardState& card, const Product& product);

// A new catalogue: the product shown becomes the catalogue's copy of it, or none when the
// catalogue no longer holds it.
void card_follow_catalogue(ProductCardState& card, const Catalog& catalogue);

// The main worker's stock answer: taken only for the selected store and the session's account.
void apply_stock_loaded(RetailApp& app, worker::event::StockLoaded& loaded);

}  // namespace brovik::app
