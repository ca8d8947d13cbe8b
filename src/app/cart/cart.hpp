#pragma once
// The cart feature: the lines being sold in the selected store, the customer, the customers'
// list and the cart's own forms, with the two screens that show them (the sale screen's lines
// and scan field, the cart panel with the customer picker).
//
// The cart on screen is never ahead of the store: every change is saved in the store's draft
// first and shown only once saved; a change the store refuses is taken back to what it holds.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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

// The customer picker's list: the positions in `customers` that match `query`, kept until the
// query or the customers change, so that an open drop-down does not search every frame.
struct CustomerChoices {
  std::string query;
  std::vector<std::uint32_t> matches;
  bool stale = true;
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
  CustomerChoices choices;
  // Why the last code typed into the scan field found nothing, shown by the field until the
  // next scan or edit.
  std::string scan_input;    // the sale screen's scan field
  std::string scan_failure;
};
// The session's slice of this feature.
CartState& cart_of(RetailApp& app);
const CartState& cart_of(const RetailApp& app);

// ---- Rules ----

// What a button of a sale line does: "−" (a quantity of 1 removes the line), "+" (up to the
// line limit), "Удалить".
enum class LineEdit : std::uint8_t { Fewer, More, Remove };
struct LineEditAt {
  std::size_t line = 0;
  LineEdit edit = LineEdit::More;
};

// The lines after one frame's clicks: the quantity changes in click order, then the last
// removal asked for. An edit of a line that does not exist, or "+" at the limit, changes nothing.
std::vector<CartLine> edited_lines(std::span<const CartLine> lines, std::span<const LineEditAt> edits);

// How many customers the picker lists at most.
inline constexpr std::size_t kMaxListedCustomers = 100;

// The positions of the customers the picker lists for `query`: those `customer_matches_query`
// takes, in list order, the first kMaxListedCustomers of them.
void match_customers(std::span<const Customer> customers, std::string_view query, std::vector<std::uint32_t>& out);

// The positions listed for the current query, searched again only when it or the list changed.
std::span<const std::uint32_t> customer_choices(CartState& cart);

// The sum of the lines' quantities.
std::uint64_t item_count(std::span<const CartLine> lines);

// What a line costs in kopecks: the product's price × the quantity. None when the product has
// no price or the product leaves signed 64 bits.
std::optional<std::int64_t> line_total(const CartLine& line);

// The cart's contents and customer cannot change while a payment is prepared, recorded or run:
// every action below that would change them is then refused with the frozen draft's text.
bool cart_locked(const RetailApp& app);

// The cash button takes a click: the cart has lines, nothing is in progress, the main worker is
// free for the account check.
bool cash_payment_allowed(const RetailApp& app);

// ---- Actions ----

// The cart of a session's start: empty, with the account's customers; the selected store's
// draft comes when the session enters it (`enter_store`).
Result<CartState, SignInError> open_cart(LocalStore& store);

// The store's saved draft becomes the cart.
void take_draft(CartState& cart, Draft draft);

// The cart shows what the checkout records: its lines with the catalogue's details.
void take_checked_lines(CartState& cart, std::vector<CartLine> lines);

// The sale is over: the cart is empty and no question about it is open.
void empty_cart(CartState& cart);

// Every change of the lines: saved in the selected store's draft with the customer, then shown.
// A refusal is shown in the status line and the cart is what the store holds.
void save_cart_draft(RetailApp& app, std::vector<CartLine> lines);

// One unit of `product` more (the product card shows it, its photo is asked for).
void add_product_to_cart(RetailApp& app, Product product);

// The scan field's Enter: the product of the typed code goes to the cart and the field is
// emptied, or the status line and the field's own line say why not and the code stays for
// correcting.
void scan_barcode(RetailApp& app);

// The picker's choice (none: "Без клиента"), saved with the lines; a choice equal to the
// current one stores nothing.
void choose_customer(RetailApp& app, std::optional<Customer> customer);

// "Сохранить клиента": the form's customer stored, then saved in the draft and chosen once
// the draft names it; a refusal of the customer keeps the form's texts, a refusal of the draft
// leaves the customer listed but not chosen.
void add_new_customer(RetailApp& app);

// "Очистить": no lines, the customer kept; the question is closed.
void clear_cart(RetailApp& app);

// The cash button: the account is checked afresh, and its answer prepares the sale.
void start_cash_sale(RetailApp& app);

// ---- Screens ----

// The section "Продажа": the scan row, the lines (only those in view drawn) or the empty
// state, and the window of products to add.
void show_sale_screen(RetailApp& app);

// The right-hand panel of the sale section: the customer picker, the totals, the payment
// buttons and the outbox button.
void show_cart_panel(RetailApp& app);

}  // namespace brovik::app
