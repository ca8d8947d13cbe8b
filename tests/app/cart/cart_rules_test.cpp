// The cart's rules without drawing: a frame's line buttons, the customer picker's list, and
// when the cart and the cash button take a click.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "app/app_fixture.hpp"
#include "app/cart/cart.hpp"
#include "base/limits.hpp"

namespace brovik::app {
namespace {

using testing::sellable_product;

// Gives each line a product priced 100 with ids counting up from 10, so lines_of({2, 1}) yields
// ids 10 and 11 with quantities 2 and 1; the expected id lists in the cases below rely on this
// numbering.
std::vector<CartLine> lines_of(std::initializer_list<std::uint32_t> quantities) {
  std::vector<CartLine> lines;
  std::uint64_t id = 10;
  for (const std::uint32_t quantity : quantities) lines.push_back({sellable_product(id++, "Товар", 100), quantity});
  return lines;
}

std::vector<std::uint32_t> quantities(const std::vector<CartLine>& lines) {
  std::vector<std::uint32_t> out;
  for (const CartLine& line : lines) out.push_back(line.quantity);
  return out;
}

TEST(CartLineEdits, OneFramesClicksMakeTheNewLines) {
  struct Case {
    std::string_view name;
    std::vector<CartLine> lines;
    std::vector<LineEditAt> edits;
    std::vector<std::uint32_t> quantities;
    std::vector<std::uint64_t> ids;
  };
  const Case cases[] = {
      {"no click", lines_of({2, 1}), {}, {2, 1}, {10, 11}},
      {"minus lowers a quantity above one", lines_of({3, 1}), {{0, LineEdit::Fewer}}, {2, 1}, {10, 11}},
      {"minus on one removes the line", lines_of({3, 1}), {{1, LineEdit::Fewer}}, {3}, {10}},
      {"plus raises", lines_of({1}), {{0, LineEdit::More}}, {2}, {10}},
      {"plus stops at 9999", lines_of({9999}), {{0, LineEdit::More}}, {9999}, {10}},
      {"plus reaches 9999", lines_of({9998}), {{0, LineEdit::More}}, {9999}, {10}},
      {"remove takes the line whatever its quantity", lines_of({1, 40, 2}), {{1, LineEdit::Remove}}, {1, 2}, {10, 12}},
      {"a quantity change and a removal are kept together", lines_of({1, 5, 2}),
       {{1, LineEdit::More}, {2, LineEdit::Remove}}, {1, 6}, {10, 11}},
      {"only the last removal of a frame", lines_of({1, 1, 1}),
       {{0, LineEdit::Remove}, {2, LineEdit::Fewer}}, {1, 1}, {10, 11}},
      {"a line that is not there", lines_of({1}), {{1, LineEdit::Remove}, {7, LineEdit::More}}, {1}, {10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Takes the lines by value or reference and returns new ones, so the case's lines are compared
    // unchanged against nothing else.
    const auto out = edited_lines(c.lines, c.edits);
    EXPECT_EQ(quantities(out), c.quantities);
    std::vector<std::uint64_t> ids;
    for (const CartLine& line : out) ids.push_back(line.product.id);
    EXPECT_EQ(ids, c.ids);
  }
}

// Results are indices into the customer list, in list order. The query is trimmed and lower-cased,
// then looked up in the name, phone and e-mail. The phone is matched as stored, so "+7999" does
// not find "89990001122".
TEST(CustomerPicker, ListsTheMatchesInListOrder) {
  const std::vector<Customer> customers{
      {1, "Анна Петрова", "+79161234567", "anna@shop.ru"},
      {2, "Борис", "", "BORIS@Mail.ru"},
      {3, "Вера Анненкова", "89990001122", ""},
  };
  struct Case {
    std::string_view query;
    std::vector<std::uint32_t> listed;
  };
  const Case cases[] = {
      {"", {0, 1, 2}},          // an empty query lists everybody
      {"   ", {0, 1, 2}},       // so does white space
      {"анн", {0, 2}},          // a part of the name, lower case
      {"  АНН ", {0, 2}},       // trimmed and lower-cased
      {"916123", {0}},          // a part of the phone
      {"boris@mail", {1}},      // the e-mail, lower-cased
      {"+7999", {}},            // the phone as stored, not normalised
      {"Галина", {}},
  };
  // The same vector is reused across cases, so each call must replace its contents rather than
  // append to them.
  std::vector<std::uint32_t> out;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    match_customers(customers, c.query, out);
    EXPECT_EQ(out, c.listed);
  }
}

// Of 151 customers, 150 share the word "клиент"; only the first 100 matches, indices 0 to 99, are
// listed.
TEST(CustomerPicker, ListsAtMostTheFirstHundredMatches) {
  std::vector<Customer> customers;
  for (std::uint64_t i = 0; i < 150; ++i) customers.push_back({i + 1, "Клиент " + std::to_string(1000 + i), "", ""});
  customers.push_back({999, "Другой", "", ""});
  std::vector<std::uint32_t> out;
  match_customers(customers, "клиент", out);
  ASSERT_EQ(out.size(), 100u);
  EXPECT_EQ(out.front(), 0u);
  EXPECT_EQ(out.back(), 99u);
}

// The cached choices are rebuilt when customer_query changes or choices.stale is set. Appending a
// customer alone leaves the old result in place.
TEST(CustomerPicker, SearchesAgainOnlyWhenTheQueryOrTheListChanged) {
  CartState cart;
  cart.customers = {{1, "Анна", "", ""}, {2, "Борис", "", ""}};
  EXPECT_EQ(customer_choices(cart).size(), 2u);
  cart.customer_query = "бор";
  ASSERT_EQ(customer_choices(cart).size(), 1u);
  EXPECT_EQ(customer_choices(cart)[0], 1u);
  // A customer appended by the form is listed once the list is marked changed.
  cart.customers.push_back({3, "Борислав", "", ""});
  EXPECT_EQ(customer_choices(cart).size(), 1u);
  cart.choices.stale = true;
  EXPECT_EQ(customer_choices(cart).size(), 2u);
}

TEST(CartTotals, ItemCountSumsTheQuantities) {
  EXPECT_EQ(item_count(lines_of({})), 0u);
  // Quantities are summed without a per-line cap: 2 + 9999 + 1 = 10002.
  EXPECT_EQ(item_count(lines_of({2, 9999, 1})), 10002u);
}

// line_total returns nullopt both when the product has no price and when price times quantity
// would not fit in int64.
TEST(CartTotals, ALineCostsItsPriceTimesItsQuantity) {
  struct Case {
    std::string_view name;
    std::optional<std::int64_t> price;
    std::uint32_t quantity;
    std::optional<std::int64_t> total;
  };
  const Case cases[] = {
      {"one", 12345, 1, 12345},
      {"several", 12345, 3, 37035},
      {"free", 0, 7, 0},
      {"the most of the dearest", kMaxMoneyMinor, kMaxLineQuantity, kMaxMoneyMinor * kMaxLineQuantity},
      {"no price", std::nullopt, 2, std::nullopt},
      {"beyond 64 bits", std::numeric_limits<std::int64_t>::max() / 2 + 1, 2, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CartLine line{sellable_product(10, "Товар", 0), c.quantity};
    // Assigned after construction so that the case can leave the price empty.
    line.product.reference_price_minor = c.price;
    EXPECT_EQ(line_total(line), c.total);
  }
}

class CartLocks : public testing::AppTest {};

// cart_locked is true only while a checkout is busy, prepared or recorded. An empty cart or a busy
// main worker leaves the cart unlocked but still refuses cash.
TEST_F(CartLocks, TheCashButtonTakesAClickOnlyWhenNothingElseRuns) {
  start_session();
  const auto intent = testing::valid_intent();
  struct Case {
    std::string_view name;
    std::function<void(RetailApp&)> set;
    bool locked;
    bool cash;
  };
  const Case cases[] = {
      {"lines, nothing running", [](RetailApp&) {}, false, true},
      {"empty cart", [](RetailApp& a) { cart_of(a).lines.clear(); }, false, false},
      {"main worker busy (an import)", [](RetailApp& a) { a.main_commands_out = 1; }, false, false},
      {"checkout command out", [](RetailApp& a) { payment_of(a).checkout_busy = true; }, true, false},
      {"intent prepared", [&](RetailApp& a) { payment_of(a).prepared_intent = intent; }, true, false},
      {"checkout recorded",
       [&](RetailApp& a) { payment_of(a).active_checkout = ActiveCheckout{intent, CheckoutPhase::Paid}; }, true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One app serves every case, so each case first clears the state the previous case set and
    // restores the intent's lines.
    app().main_commands_out = 0;
    payment_of(app()).checkout_busy = false;
    payment_of(app()).prepared_intent.reset();
    payment_of(app()).active_checkout.reset();
    cart_of(app()).lines = intent.draft.lines;
    c.set(app());
    EXPECT_EQ(cart_locked(app()), c.locked);
    EXPECT_EQ(cash_payment_allowed(app()), c.cash);
  }
}

}  // namespace
}  // namespace brovik::app
