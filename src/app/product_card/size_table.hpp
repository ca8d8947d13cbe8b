#pragma once
// The product card's cells as texts: the price, and the size table with each size's stock.
// The card computes its table when its product, the stock shown or the store changes, and
// draws the kept texts every frame.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/catalogue/index.hpp"
#include "model/product.hpp"
#include "model/stock.hpp"

namespace brovik::app {

// The first cell of a size's row: "{size} {colour}", or the article when that is only white
// space.
std::string size_label(const Product& size);

// The snapshot of a size, looked up only when the stock shown belongs to the selected store
// (`shown_store` is that of the stock shown, none when no stock is shown).
const Stock* size_snapshot(std::optional<std::uint64_t> shown_store, std::span<const Stock> shown,
                           std::optional<std::uint64_t> selected_store, std::uint64_t product_id);

// A size's stock cells, and the second row under them when there is a snapshot.
struct StockCells {
  std::string quantity;
  std::string reserved;
  std::optional<std::string> location;  // the cell, or "Ячейка не указана"
  std::optional<std::string> time;      // when the snapshot was taken
  friend bool operator==(const StockCells&, const StockCells&) = default;
};
StockCells stock_cells(const Stock* snapshot);

// One row of the size table.
struct SizeRow {
  std::uint32_t product = 0;  // catalogue index
  std::string label;
  bool selected = false;  // the card's own product
  StockCells stock;
};

// The size table of the card's product: its sizes (`Catalog::card_sizes`) in catalogue order.
std::vector<SizeRow> size_table(const Catalog& catalog, const Product& card, std::optional<std::uint64_t> shown_store,
                                std::span<const Stock> shown, std::optional<std::uint64_t> selected_store);

}  // namespace brovik::app
