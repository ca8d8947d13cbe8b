// The cart's actions: the cart of a session's start and of a store chosen, and the cart
// emptied by a printed receipt.
#include <utility>

#include "app/cart.hpp"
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

}  // namespace brovik::app
