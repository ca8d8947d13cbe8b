/*
 * Turns catalogue products and the stock shown into the size table's texts. `size_table` walks the
 * product's sizes in catalogue order. For each size it builds a label, marks the card's own
 * product, and looks up its stock row through `size_snapshot`, which `stock_cells` turns into the
 * cell texts. The lookup only matches when the stock shown belongs to the selected store.
 */
#include "app/product_card/size_table.hpp"

#include "app/look/texts.hpp"
#include "app/product_card/texts.hpp"
#include "model/text_helpers.hpp"
#include "model/unicode_text.hpp"

namespace brovik::app {

std::string size_label(const Product& size) {
  // Example: size "42" with no colour gives "42 " with the space kept. Both empty give " ", which
  // trims to nothing, so the article is used.
  std::string label = size.details.size + " " + size.details.color;
  if (trim_white_space(label).empty()) return size.article;
  return label;
}

const Stock* size_snapshot(std::optional<std::uint64_t> shown_store, std::span<const Stock> shown,
                           std::optional<std::uint64_t> selected_store, std::uint64_t product_id) {
  // No stock shown, or stock of another store, gives no snapshot. This also covers a shown store
  // with none selected, since the optionals then differ.
  if (!shown_store || shown_store != selected_store) return nullptr;
  // Linear scan; the first row for the product wins.
  for (const Stock& s : shown)
    if (s.product_id == product_id) return &s;
  return nullptr;
}

StockCells stock_cells(const Stock* snapshot) {
  if (snapshot == nullptr) return {std::string(text::no_value), std::string(text::no_value), std::nullopt, std::nullopt};
  // A snapshot with no cell still gets the unknown-cell text, so the second row always appears
  // when there is a snapshot.
  return {std::to_string(snapshot->quantity), std::to_string(snapshot->reserved),
          snapshot->location.value_or(std::string(text::stock_cell_unknown)),
          format_stored_time(std::to_string(snapshot->updated_at))};
}

std::vector<SizeRow> size_table(const Catalog& catalog, const Product& card, std::optional<std::uint64_t> shown_store,
                                std::span<const Stock> shown, std::optional<std::uint64_t> selected_store) {
  std::vector<SizeRow> rows;
  for (const std::uint32_t i : catalog.card_sizes(card)) {
    const Product& size = catalog.products()[i];
    // Marked as selected only for the card's own product.
    rows.push_back({i, size_label(size), size.id == card.id,
                    stock_cells(size_snapshot(shown_store, shown, selected_store, size.id))});
  }
  return rows;
}

}  // namespace brovik::app
