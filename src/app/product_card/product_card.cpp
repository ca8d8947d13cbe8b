// The product card's actions: a product selected with its saved stock, fresh stock asked for,
// the stock answer of the selected store, and the figures dropped when they no longer hold.
#include <utility>

#include "app/catalogue/catalogue.hpp"
#include "app/catalogue/index.hpp"
#include "app/core/app_state.hpp"
#include "app/core/workers.hpp"
#include "app/photos/photos.hpp"
#include "app/product_card/product_card.hpp"
#include "app/product_card/texts.hpp"
#include "store/stock_snapshots.hpp"

namespace brovik::app {
namespace {

// Maps the catalogue indices of the product's sizes to product ids; it dereferences the catalogue,
// so one must be installed.
std::vector<std::uint64_t> size_ids(const RetailApp& app, const Product& product) {
  const Catalog& catalog = *catalogue_of(app).catalog;
  std::vector<std::uint64_t> ids;
  for (const std::uint32_t i : catalog.card_sizes(product)) ids.push_back(catalog.products()[i].id);
  return ids;
}

// Every change of the stock goes through here, so the revision rises and `card_size_table`
// composes again.
void show_stock(ProductCardState& card, std::optional<StockView> stock) {
  card.stock = std::move(stock);
  ++card.stock_revision;
}

}  // namespace

void drop_card_stock(ProductCardState& card, std::string_view why) {
  // The revision rises even when no stock was shown.
  show_stock(card, std::nullopt);
  card.stock_status.assign(why);
  card.stock_loading = false;
}

void enter_card_store(RetailApp& app) {
  ProductCardState& card = card_of(app);
  drop_card_stock(card, {});
  // Passed as a copy because `select_product` move-assigns into `card.product`, so the argument
  // must not be that same object.
  if (card.product) select_product(app, Product(*card.product));
}

void show_in_card(ProductCardState& card, const Product& product) { card.product = product; }

void select_product(RetailApp& app, Product product) {
  request_product_photo(app, product);
  ProductCardState& card = card_of(app);
  card.product = std::move(product);
  // The previous product's figures and line go, so the saved snapshot of the new product replaces
  // them.
  drop_card_stock(card, {});
  if (!app.selected_store) return;
  if (app.local_store) {
    auto saved = read_stock_snapshot(*app.local_store, static_cast<std::int64_t>(*app.selected_store),
                                     size_ids(app, *card.product));
    // A read failure leaves no stock and puts the error into the line.
    if (saved)
      show_stock(card, StockView{*app.selected_store, std::move(saved).value()});
    else
      card.stock_status = session_error_text(saved.error());
  }
  // Asked even when a snapshot was shown; a successful send clears the line, so a snapshot read
  // error shown at 326 is then replaced.
  request_size_stocks(app);
}

void request_size_stocks(RetailApp& app) {
  ProductCardState& card = card_of(app);
  if (!app.selected_store || !card.product) return;
  std::vector<std::uint64_t> ids = size_ids(app, *card.product);
  // With no sizes or a busy worker nothing is sent and the loading mark stays false.
  if (ids.empty() || main_busy(app)) return;
  // A failed send leaves the mark and line untouched.
  if (!send_worker_command(app, worker::command::LoadStock{std::move(ids), *app.selected_store})) return;
  card.stock_loading = true;
  card.stock_status.clear();
}

const std::vector<SizeRow>& card_size_table(RetailApp& app) {
  ProductCardState& card = card_of(app);
  SizeTable& table = card.sizes;
  const Catalog& catalog = *catalogue_of(app).catalog;
  const std::optional<std::uint64_t> product = card.product ? std::optional(card.product->id) : std::nullopt;
  // All four keys must match. For example, a stock answer raises `stock_revision` by one, so the
  // next frame composes the table again. The initial version of ~0 makes the first call compose
  // unless the catalogue reports that same value.
  if (table.catalogue_version == catalog.version() && table.product == product &&
      table.stock_revision == card.stock_revision && table.store == app.selected_store)
    return table.rows;
  table.catalogue_version = catalog.version();
  table.product = product;
  table.stock_revision = card.stock_revision;
  table.store = app.selected_store;
  table.rows.clear();
  if (card.product) {
    // The stock is passed with its own store so `size_snapshot` can ignore stock of a store that
    // is not selected.
    const std::optional<std::uint64_t> shown_store = card.stock ? std::optional(card.stock->warehouse_id) : std::nullopt;
    const std::span<const Stock> shown = card.stock ? std::span<const Stock>(card.stock->rows) : std::span<const Stock>();
    table.rows = size_table(catalog, *card.product, shown_store, shown, app.selected_store);
  }
  ++table.built;
  return table.rows;
}

void card_follow_catalogue(ProductCardState& card, const Catalog& catalogue) {
  if (!card.product) return;
  const Product* found = catalogue.find(card.product->id);
  card.product.reset();
  if (found) card.product = *found;
}

void apply_stock_loaded(RetailApp& app, worker::event::StockLoaded& loaded) {
  ProductCardState& card = card_of(app);
  card.stock_loading = false;
  // With no store selected the optional never equals the answer's id, so the answer is dropped.
  if (app.selected_store != loaded.warehouse_id) return;
  if (loaded.result) {
    if (!session_of(app, loaded.result->scope)) return;
    // The refreshed scope is taken before the stock is shown.
    take_refreshed_scope(app, std::move(loaded.result->scope));
    show_stock(card, StockView{loaded.warehouse_id, std::move(loaded.result->rows)});
    card.stock_status = text::stock_refreshed;
    return;
  }
  // When `session_ended_by` reports that the error ended the session, the card's line is left
  // alone.
  if (session_ended_by(app, loaded.result.error())) return;
  card.stock_status = session_error_text(loaded.result.error());
}

}  // namespace brovik::app
