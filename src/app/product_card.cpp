// The product card's actions: the stock answer of the selected store, and the figures dropped
// when they no longer hold.
#include <utility>

#include "app/app_state.hpp"
#include "app/texts.hpp"
#include "app/workers.hpp"

namespace brovik::app {

// Empties the stock, sets the line to `why` and clears the loading mark, so no spinner stays after
// the figures are gone.
void drop_card_stock(ProductCardState& card, std::string_view why) {
  card.stock.reset();
  card.stock_status.assign(why);
  card.stock_loading = false;
}

void show_in_card(ProductCardState& card, const Product& product) { card.product = product; }

void card_follow_catalogue(ProductCardState& card, const Catalog& catalogue) {
  if (!card.product) return;
  const Product* found = catalogue.find(card.product->id);
  // Cleared first, so a product the new catalogue lacks leaves the card empty; a found one is
  // copied from the catalogue, not pointed at.
  card.product.reset();
  if (found) card.product = *found;
}

void apply_stock_loaded(RetailApp& app, worker::event::StockLoaded& loaded) {
  ProductCardState& card = app.session.card;
  // Cleared for every answer, including one for another store, because the one request in flight
  // has ended.
  card.stock_loading = false;
  // An answer for a store that is no longer selected is dropped, and the stock shown stays as it
  // was.
  if (app.selected_store != loaded.warehouse_id) return;
  if (loaded.result) {
    // A result whose scope is not the current session's account is ignored.
    if (!session_of(app, loaded.result->scope)) return;
    app.sale_scope = std::move(loaded.result->scope);
    card.stock = StockView{loaded.warehouse_id, std::move(loaded.result->rows)};
    card.stock_status = text::stock_refreshed;
    return;
  }
  // An invalid session resets the session state first, and the error text is written into the
  // reset card.
  if (loaded.result.error().is<SignInError::SessionInvalid>()) reset_session_state(app);
  app.session.card.stock_status = session_error_text(loaded.result.error());
}

}  // namespace brovik::app
