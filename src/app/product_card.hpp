#pragma once
// The product card feature: the product shown and its stock in the selected store. The stock
// is asked of the main worker and its answer applied here; a change of store or a sale the
// service confirmed makes the figures shown stale, and they are dropped.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/product.hpp"
#include "model/stock.hpp"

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

struct ProductCardState {
  std::optional<Product> product;
  std::optional<StockView> stock;
  std::string stock_status;
  bool stock_loading = false;
};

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
