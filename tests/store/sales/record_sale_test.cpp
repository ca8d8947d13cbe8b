/*
 * Tests record_sale, which stores a sale, its outbox entry and the deletion of store 7's draft
 * together, after checking the sale against that saved cart and the session. Each test saves a
 * cart through save_cart, records the sale, then reads the tables through RawDb. A success writes
 * all three changes, a repeat writes nothing, and every refusal leaves sales, outbox and draft as
 * they were. sale_by_operation is checked to return a stored sale only after it passes the same
 * checks.
 */
#include "store/sales/record_sale.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "base/texts.hpp"
#include "model/json/json.hpp"
#include "model/texts.hpp"
#include "store/checkout/checkout_sale.hpp"
#include "store/drafts.hpp"
#include "store/road_fixture.hpp"
#include "store/sales/outbox.hpp"
#include "store/store_fixture.hpp"
#include "store/texts.hpp"

namespace brovik {
namespace {

using testing::RawDb;
using testing::road_intent;
using testing::road_lines;
using testing::road_sale;

class RecordSaleTest : public testing::StoreTest {
 protected:
  void SetUp() override { store_.emplace(open()); }
  LocalStore& store() { return *store_; }
  void save_cart(const std::vector<CartLine>& lines, const std::optional<Customer>& customer = {}) {
    // Fails the current test at once if the cart cannot be saved, as happens when its customer is
    // not stored.
    const auto saved = save_draft(store(), 7, lines, customer);
    ASSERT_TRUE(saved) << saved.error().display();
  }
  Customer stored_customer() {
    // Inserts the customer into the empty table and returns it with id 1, the id that first row is
    // expected to get, so saved carts can refer to it.
    RawDb(db_path()).exec("INSERT INTO customers(name,phone,email) VALUES('Анна','+79990000000','a@example.ru')");
    return {1, "Анна", "+79990000000", "a@example.ru"};
  }
  std::int64_t count(const std::string& table) { return RawDb(db_path()).integer("SELECT COUNT(*) FROM " + table); }
  std::optional<LocalStore> store_;
};

TEST_F(RecordSaleTest, SaleOutboxEntryAndDraftDeletionGoTogether) {
  const Customer anna = stored_customer();
  const Sale sale = road_sale(road_intent(road_lines(), anna));
  save_cart(road_lines(), anna);
  ASSERT_TRUE(save_draft(store(), 8, road_lines(), std::nullopt));
  const auto r = record_sale(store(), sale);
  ASSERT_TRUE(r) << r.error().display();

  RawDb raw(db_path());
  // Joins the sale's columns into one text so the whole row is compared at once; ifnull shows a
  // missing remote_id as 'none'.
  const std::string row = "SELECT number||'|'||operation_id||'|'||warehouse_id||'|'||total_minor||'|'||created_at||'|'"
                          "||ifnull(remote_id,'none') FROM sales";
  EXPECT_EQ(raw.text(row), sale.number + "|" + sale.operation_id + "|7|30500|1700000060|none");
  EXPECT_EQ(raw.text("SELECT payload FROM sales"), sale_to_json(sale).value());
  // A new entry starts with 0 attempts and next_attempt 0, so it is due at once.
  EXPECT_EQ(raw.text("SELECT sale_number||'|'||attempts||'|'||next_attempt FROM sale_outbox"), sale.number + "|0|0");
  EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM drafts WHERE store_id=7"), 0);
  EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM drafts WHERE store_id=8"), 1);  // other stores keep their carts
}

TEST_F(RecordSaleTest, RepeatedRecordingOfTheSameSaleChangesNothing) {
  const Customer anna = stored_customer();
  const Sale sale = road_sale(road_intent(road_lines(), anna));
  save_cart(road_lines(), anna);
  ASSERT_TRUE(record_sale(store(), sale));
  save_cart(road_lines());  // a new cart after the sale must survive the repeat
  // The repeat succeeds without deleting the new cart or adding a second outbox entry.
  ASSERT_TRUE(record_sale(store(), sale));
  EXPECT_EQ(count("drafts"), 1);
  EXPECT_EQ(count("sale_outbox"), 1);

  ASSERT_TRUE(mark_sale_sent(store(), sale.number, 77));
  // After the sale is marked sent, a repeat leaves the outbox empty and remote_id 77 in place.
  ASSERT_TRUE(record_sale(store(), sale));  // confirmed sales are not queued again
  EXPECT_EQ(count("sale_outbox"), 0);
  EXPECT_EQ(RawDb(db_path()).integer("SELECT remote_id FROM sales"), 77);

  Sale changed = sale;
  changed.customer->phone = "+79990000001";
  // The same number with a changed customer phone is refused, and the stored payload is left
  // untouched.
  const auto r = record_sale(store(), changed);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), SignInError::message(text::sale_check_failed));
  EXPECT_EQ(RawDb(db_path()).text("SELECT payload FROM sales"), sale_to_json(sale).value());
}

TEST_F(RecordSaleTest, RefusedSalesLeaveEverythingAsItWas) {
  const Customer anna = stored_customer();
  const Intent in = road_intent(road_lines(), anna);
  struct Case {
    const char* name;
    std::function<void(Sale&)> change_sale;
    std::function<void(std::vector<CartLine>&, std::optional<Customer>&)> change_cart;
    SignInError error;
  };
  const auto keep_sale = [](Sale&) {};
  const auto keep_cart = [](std::vector<CartLine>&, std::optional<Customer>&) {};
  // Sale-side changes alter only the sale, cart-side changes only the saved draft. At recording
  // time a sale of another user or account is refused with session_invalid. A customer that is the
  // sale's only defect gets invalid_customer rather than the general check failure.
  const Case cases[] = {
      {"sale failing its check", [](Sale& s) { s.total_minor += 1; }, keep_cart,
       SignInError::message(text::sale_check_failed)},
      {"sale whose only defect is its customer", [](Sale& s) { s.customer->name = ""; }, keep_cart,
       SignInError::message(text::invalid_customer)},
      {"sale of another user", [](Sale& s) { s.user_id = 205; }, keep_cart, SignInError::session_invalid()},
      {"sale of another account", [](Sale& s) { s.client_id = 16; }, keep_cart, SignInError::session_invalid()},
      {"empty cart", keep_sale, [](auto& lines, auto&) { lines.clear(); }, SignInError::message(text::sale_check_failed)},
      {"cart with one unit more", keep_sale, [](auto& lines, auto&) { lines[1].quantity += 1; },
       SignInError::message(text::sale_check_failed)},
      {"cart with another price", keep_sale, [](auto& lines, auto&) { *lines[0].product.reference_price_minor += 1; },
       SignInError::message(text::sale_check_failed)},
      {"cart without the customer", keep_sale, [](auto&, auto& customer) { customer.reset(); },
       SignInError::message(text::sale_check_failed)},
      {"cart whose customer has another e-mail", keep_sale,
       [](auto&, auto& customer) { customer->email = "b@example.ru"; }, SignInError::message(text::sale_check_failed)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from fresh copies of the sale, lines and customer, so one case's change
    // cannot leak into the next.
    Sale sale = road_sale(in);
    c.change_sale(sale);
    std::vector<CartLine> lines = road_lines();
    std::optional<Customer> customer = anna;
    c.change_cart(lines, customer);
    if (customer && customer->id == 1 && *customer != anna) {
      // The cart's customer must be stored to be saved; keep the changed copy as customer 1.
      RawDb(db_path()).exec("UPDATE customers SET email='" + customer->email + "'");
    }
    save_cart(lines, customer);
    const auto r = record_sale(store(), sale);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.error);
    EXPECT_EQ(count("sales"), 0);
    EXPECT_EQ(count("sale_outbox"), 0);
    // The draft read back equals the cart saved for this case, so the refusal deleted nothing.
    EXPECT_EQ(load_draft(store(), 7).value(), (Draft{lines, customer}));
  }
}

TEST_F(RecordSaleTest, CartInAnotherOrderIsTheSameSale) {
  auto lines = road_lines();
  // Swapped lines still match the sale, so line order plays no part in the check.
  std::swap(lines[0], lines[1]);
  save_cart(lines);
  EXPECT_TRUE(record_sale(store(), road_sale(road_intent())));
}

TEST_F(RecordSaleTest, UnreadableDraftFailsAsTheDraftRead) {
  // A draft line with only a quantity cannot be read, and that read error is what record_sale
  // returns.
  RawDb(db_path()).exec("INSERT INTO drafts VALUES(7,'{\"lines\":[{\"quantity\":1}]}')");
  const auto r = record_sale(store(), road_sale(road_intent()));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), SignInError::message(text::unsupported_format));
}

TEST_F(RecordSaleTest, OutboxHoldsAtMostTenThousandSales) {
  RawDb raw(db_path());
  // 9,999 entries leave room for exactly one more, so the 10,000th is accepted.
  testing::fill_outbox(raw, 9'999);
  save_cart(road_lines());
  ASSERT_TRUE(record_sale(store(), road_sale(road_intent())));
  EXPECT_EQ(count("sale_outbox"), 10'000);

  save_cart(road_lines());
  const Sale next = road_sale(road_intent(road_lines(), {}, testing::operation_id_of(2)), 2);
  // The 10,001st is refused with outbox_full; the sales table stays at 10,000 rows and the cart is
  // kept.
  const auto full = record_sale(store(), next);
  ASSERT_FALSE(full);
  EXPECT_EQ(full.error(), SignInError::message(text::outbox_full));
  EXPECT_EQ(count("sales"), 10'000);
  EXPECT_EQ(count("drafts"), 1);
}

TEST_F(RecordSaleTest, SecondSaleOfOneOperationIsRolledBack) {
  save_cart(road_lines());
  ASSERT_TRUE(record_sale(store(), road_sale(road_intent())));
  save_cart(road_lines());
  // Receipt 2 reuses receipt 1's operation. The failure rolls back the whole transaction, so the
  // counts stay at one and the new cart survives.
  const auto r = record_sale(store(), road_sale(road_intent(), 2));  // another receipt, same operation
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), SignInError::message(text::store_failure));
  EXPECT_EQ(count("sales"), 1);
  EXPECT_EQ(count("sale_outbox"), 1);
  EXPECT_EQ(count("drafts"), 1);
}

TEST_F(RecordSaleTest, SaleOfAnOperationIsFoundVerified) {
  const Sale sale = road_sale(road_intent());
  // Before recording, an operation with no sale gives an empty result rather than an error.
  EXPECT_EQ(sale_by_operation(store(), sale.operation_id).value(), std::nullopt);
  save_cart(road_lines());
  ASSERT_TRUE(record_sale(store(), sale));
  EXPECT_EQ(sale_by_operation(store(), sale.operation_id).value(), sale);

  Sale wrong_total = sale;
  wrong_total.total_minor += 1;
  // Each damaged payload is read through the same checks as the outbox: a bad format, a failing
  // total, and a payload one byte past 256 KiB that reads as a store failure.
  const std::pair<std::string, SignInError> damaged[] = {
      {"'{\"operation_id\":1}'", SignInError::message(text::unsupported_format)},
      {"'" + sale_to_json(wrong_total).value() + "'", SignInError::message(text::sale_check_failed)},
      {"'" + std::string(262'145, ' ') + "'", SignInError::message(text::store_failure)},
  };
  for (const auto& [payload, error] : damaged) {
    RawDb(db_path()).exec("UPDATE sales SET payload=" + payload);
    const auto r = sale_by_operation(store(), sale.operation_id);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), error);
  }
}

}  // namespace
}  // namespace brovik
