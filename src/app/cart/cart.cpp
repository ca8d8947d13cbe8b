// The cart's rules and actions. Every change goes through the store's draft before it shows:
// the draft is what survives a restart and what the payment freezes, so a cart on screen that
// differs from it would sell or keep lines the cashier never saw stored.
#include <algorithm>
#include <utility>

#include "app/cart/cart.hpp"
#include "app/cart/texts.hpp"
#include "app/catalogue/catalogue.hpp"
#include "app/core/app_state.hpp"
#include "app/core/workers.hpp"
#include "app/payment/payment.hpp"
#include "app/photos/photos.hpp"
#include "app/product_card/product_card.hpp"
#include "base/texts.hpp"
#include "model/text_helpers.hpp"
#include "store/customers.hpp"
#include "store/drafts.hpp"
#include "store/texts.hpp"

namespace brovik::app {
namespace {

std::optional<std::int64_t> draft_key(const RetailApp& app) {
  if (!app.local_store || !app.selected_store) return std::nullopt;
  return static_cast<std::int64_t>(*app.selected_store);
}

// A refused save: the cart becomes what the store holds (when it can still be read, else it
// stays as it was before the change, which is what was last stored), and the refusal is shown.
void take_back_to_stored(RetailApp& app, std::int64_t store_id, const SignInError& refusal) {
  if (auto stored = load_draft(*app.local_store, store_id)) take_draft(cart_of(app), std::move(stored).value());
  set_status_line(app, session_error_text(refusal));
}

// The payment holds the cart from its preparation on, while the store freezes the draft only
// once the checkout is recorded: before that, the cart refuses a change itself.
bool refused_while_locked(RetailApp& app) {
  if (!cart_locked(app)) return false;
  set_status_line(app, std::string(text::draft_frozen_by_checkout));
  return true;
}

}  // namespace

// ---- Rules ----

std::vector<CartLine> edited_lines(std::span<const CartLine> lines, std::span<const LineEditAt> edits) {
  std::vector<CartLine> out(lines.begin(), lines.end());
  std::optional<std::size_t> removal;
  for (const LineEditAt& at : edits) {
    if (at.line >= out.size()) continue;
    std::uint32_t& quantity = out[at.line].quantity;
    switch (at.edit) {
      case LineEdit::Fewer:
        if (quantity <= 1) {
          removal = at.line;
        } else {
          --quantity;
        }
        break;
      case LineEdit::More:
        if (quantity < kMaxLineQuantity) ++quantity;
        break;
      case LineEdit::Remove: removal = at.line; break;
    }
  }
  if (removal) out.erase(out.begin() + static_cast<std::ptrdiff_t>(*removal));
  return out;
}

void match_customers(std::span<const Customer> customers, std::string_view query, std::vector<std::uint32_t>& out) {
  out.clear();
  for (std::size_t i = 0; i < customers.size() && out.size() < kMaxListedCustomers; ++i)
    if (customer_matches_query(customers[i], query)) out.push_back(static_cast<std::uint32_t>(i));
}

std::span<const std::uint32_t> customer_choices(CartState& cart) {
  CustomerChoices& choices = cart.choices;
  if (choices.stale || choices.query != cart.customer_query) {
    match_customers(cart.customers, cart.customer_query, choices.matches);
    choices.query = cart.customer_query;
    choices.stale = false;
  }
  return choices.matches;
}

std::uint64_t item_count(std::span<const CartLine> lines) {
  std::uint64_t count = 0;
  for (const CartLine& line : lines) count += line.quantity;
  return count;
}

std::optional<std::int64_t> line_total(const CartLine& line) {
  std::int64_t total = 0;
  if (!line.product.reference_price_minor ||
      __builtin_mul_overflow(*line.product.reference_price_minor, static_cast<std::int64_t>(line.quantity), &total))
    return std::nullopt;
  return total;
}

bool cart_locked(const RetailApp& app) { return payment_in_progress(app); }

bool cash_payment_allowed(const RetailApp& app) {
  return !cart_locked(app) && !main_busy(app) && !cart_of(app).lines.empty();
}

// ---- Actions ----

Result<CartState, SignInError> open_cart(LocalStore& store) {
  CartState cart;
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

void save_cart_draft(RetailApp& app, std::vector<CartLine> lines) {
  if (refused_while_locked(app)) return;
  const auto key = draft_key(app);
  if (!key) return set_status_line(app, std::string(text::session_invalid));
  CartState& cart = cart_of(app);
  if (auto saved = save_draft(*app.local_store, *key, lines, cart.customer); !saved)
    return take_back_to_stored(app, *key, saved.error());
  cart.lines = std::move(lines);
  set_status_line(app, std::string(text::draft_saved));
}

void add_product_to_cart(RetailApp& app, Product product) {
  if (refused_while_locked(app)) return;
  show_in_card(card_of(app), product);
  request_product_photo(app, product);
  std::vector<CartLine> lines = cart_of(app).lines;
  if (auto added = add_cart_line(lines, product); !added) return set_status_line(app, std::move(added).error());
  save_cart_draft(app, std::move(lines));
}

void scan_barcode(RetailApp& app) {
  if (refused_while_locked(app)) return;
  std::string& code = cart_of(app).scan_input;
  auto found = catalogue_of(app).catalog->find_by_barcode(code);
  if (!found) {
    cart_of(app).scan_failure = found.error();
    return set_status_line(app, std::move(found).error());
  }
  cart_of(app).scan_failure.clear();
  code.clear();
  add_product_to_cart(app, **found);
}

void choose_customer(RetailApp& app, std::optional<Customer> customer) {
  CartState& cart = cart_of(app);
  if (customer == cart.customer || refused_while_locked(app)) return;
  const auto key = draft_key(app);
  if (!key) return set_status_line(app, std::string(text::session_invalid));
  if (auto saved = save_draft(*app.local_store, *key, cart.lines, customer); !saved)
    return take_back_to_stored(app, *key, saved.error());
  cart.customer = std::move(customer);
}

void add_new_customer(RetailApp& app) {
  if (refused_while_locked(app)) return;
  if (!app.local_store) return set_status_line(app, std::string(text::session_invalid));
  CartState& cart = cart_of(app);
  NewCustomerForm& form = cart.new_customer;
  auto added = add_customer(*app.local_store, Customer{0, form.name, form.phone, form.email});
  if (!added) return set_status_line(app, session_error_text(added.error()));
  cart.customers.push_back(*added);
  cart.choices.stale = true;
  cart.new_customer = {};
  cart.new_customer_open = false;
  // The customer is kept in the store's list either way; the cart names it only once the
  // draft does, so a draft that cannot be saved leaves the choice as the store holds it.
  const auto key = draft_key(app);
  if (!key) return set_status_line(app, std::string(text::session_invalid));
  if (auto saved = save_draft(*app.local_store, *key, cart.lines, *added); !saved)
    return take_back_to_stored(app, *key, saved.error());
  cart.customer = std::move(added).value();
  set_status_line(app, std::string(text::draft_saved));
}

void clear_cart(RetailApp& app) {
  if (refused_while_locked(app)) return;
  save_cart_draft(app, {});
  cart_of(app).clear_cart_confirm = false;
}

void start_cash_sale(RetailApp& app) {
  if (cash_payment_allowed(app)) send_worker_command(app, worker::command::RefreshAccount{});
}

}  // namespace brovik::app
