#pragma once
// The cart feature: the lines being sold in the selected store, the customer, the customers'
// list and the cart's own forms. The store's draft replaces the lines when the store changes;
// a printed receipt empties them.
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "model/cart.hpp"
#include "model/customer.hpp"

namespace brovik {
class LocalStore;
}

namespace brovik::app {

struct RetailApp;

// The new-customer form of the cart panel.
struct NewCustomerForm {
  std::string name;
  std::string phone;
  std::string email;
};

struct CartState {
  std::vector<CartLine> lines;
  std::optional<Customer> customer;
  std::vector<Customer> customers;
  std::string customer_query;
  NewCustomerForm new_customer;
  bool new_customer_open = false;
  bool clear_cart_confirm = false;
  bool add_products_open = false;
};

// The cart of a session's start: the draft of `store_id` (none: an empty cart) and the
// account's customers.
Result<CartState, SignInError> open_cart(LocalStore& store, std::optional<std::uint64_t> store_id);

// The store's saved draft becomes the cart.
void take_draft(CartState& cart, Draft draft);

// The cart shows what the checkout records: its lines with the catalogue's details.
void take_checked_lines(CartState& cart, std::vector<CartLine> lines);

// The sale is over: the cart is empty and no question about it is open.
void empty_cart(CartState& cart);

// One unit of `product` more, saved in the selected store's draft before the cart shows it; the
// product card shows the product and its photo is asked for. A refusal (the line's limits, the
// card's checks, the store) is shown in the status line and the cart stays as it was.
void add_product_to_cart(RetailApp& app, Product product);

}  // namespace brovik::app
