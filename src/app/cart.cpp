// The cart's actions: the cart of a session's start and of a store chosen, a product added,
// and the cart emptied by a printed receipt.
#include <utility>

#include "app/app_state.hpp"
#include "app/cart.hpp"
#include "base/texts.hpp"
#include "store/customers.hpp"
#include "store/drafts.hpp"

namespace brovik::app {

Result<CartState, SignInError> open_cart(LocalStore& store, std::optional<std::uint64_t> store_id) {
  CartState cart;
  if (store_id) {
    auto draft = load_draft(store, static_cast<std::int64_t>(*store_id));
    if (!draft) return fail(std::move(draft).error());
    take_draft(cart, std::move(draft).value());
  }
  auto customers = list_customers(store);
  if (!customers) return fail(std::move(customers).error());
  cart.customers = std::move(customers).value();
  return cart;
}

void take_draft(CartState& cart, Draft draft) {
  cart.lines = std::move(draft.lines);
  cart.customer = std::move(draft.customer);
  cart.clear_cart_confirm = false;
}

void take_checked_lines(CartState& cart, std::vector<CartLine> lines) { cart.lines = std::move(lines); }

void empty_cart(CartState& cart) {
  cart.lines.clear();
  cart.customer.reset();
  cart.clear_cart_confirm = false;
}

void add_product_to_cart(RetailApp& app, Product product) {
  show_in_card(app.session.card, product);
  request_product_photo(app, product);
  std::vector<CartLine> lines = app.session.cart.lines;
  if (auto added = add_cart_line(lines, product); !added) return set_status_line(app, std::move(added).error());
  if (!app.selected_store || !app.local_store) return set_status_line(app, std::string(text::session_invalid));
  CartState& cart = app.session.cart;
  // Stored first: a cart that cannot be stored (a payment under way) is not shown changed.
  if (auto saved = save_draft(*app.local_store, static_cast<std::int64_t>(*app.selected_store), lines, cart.customer);
      !saved)
    return set_status_line(app, session_error_text(saved.error()));
  cart.lines = std::move(lines);
}

}  // namespace brovik::app
