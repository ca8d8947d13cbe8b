// One cash sale from the cart to the web service's confirmation, as the window, the checkout
// worker and the main worker drive it, each on its own connection to one database file.
#include <gtest/gtest.h>

#include "store/checkout/checkout_sale.hpp"
#include "store/checkout/checkouts.hpp"
#include "store/drafts.hpp"
#include "store/road_fixture.hpp"
#include "store/sales/outbox.hpp"
#include "store/sales/record_sale.hpp"
#include "store/store_fixture.hpp"
#include "store/texts.hpp"

namespace brovik {
namespace {

using testing::RawDb;
using P = CheckoutPhase;

class CashSaleRoadTest : public testing::StoreTest {};

TEST_F(CashSaleRoadTest, FromCartToConfirmedSale) {
  LocalStore window = open();
  LocalStore checkout_worker = open();
  LocalStore main_worker = open();
  RawDb(db_path()).exec("INSERT INTO customers(name,phone,email) VALUES('Анна','+79990000000','a@example.ru')");
  const Customer anna{1, "Анна", "+79990000000", "a@example.ru"};
  const Intent in = testing::road_intent(testing::road_lines(), anna);
  const Sale sale = testing::road_sale(in);
  const auto frozen = SignInError::message(text::draft_frozen_by_checkout);

  // The cart is kept as the cashier builds it, and the confirmed payment becomes a checkout.
  ASSERT_TRUE(save_draft(window, 7, in.draft.lines, anna));
  EXPECT_EQ(active_checkout(window).value(), std::nullopt);
  ASSERT_TRUE(begin_checkout(window, in));
  EXPECT_EQ(save_draft(window, 7, {}, std::nullopt).error(), frozen);
  EXPECT_EQ(begin_checkout(window, in).error(), SignInError::message(text::checkout_already_active));

  // The checkout worker takes the payment and the register prints the receipt.
  const auto taken = active_checkout(checkout_worker);
  ASSERT_TRUE(taken && taken->has_value());
  EXPECT_EQ((*taken)->intent, in);
  ASSERT_TRUE(set_checkout_phase(checkout_worker, in.operation_id, P::Prepared, P::Paid));
  ASSERT_TRUE(set_checkout_phase(checkout_worker, in.operation_id, P::Paid, P::FiscalPending));
  EXPECT_EQ(sale_by_operation(checkout_worker, in.operation_id).value(), std::nullopt);
  EXPECT_EQ(save_draft(window, 7, {}, std::nullopt).error(), frozen);
  const auto recorded = record_sale(checkout_worker, sale);
  ASSERT_TRUE(recorded) << recorded.error().display();
  {
    RawDb raw(db_path());
    EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM drafts"), 0);
    EXPECT_EQ(raw.text("SELECT number||' '||created_at FROM sales"), sale.number + " 1700000060");
    EXPECT_EQ(raw.text("SELECT sale_number||' '||attempts||' '||next_attempt FROM sale_outbox"), sale.number + " 0 0");
  }
  EXPECT_EQ(sale_by_operation(checkout_worker, in.operation_id).value(), sale);
  ASSERT_TRUE(set_checkout_phase(checkout_worker, in.operation_id, P::FiscalPending, P::Complete));
  EXPECT_EQ(active_checkout(window).value(), std::nullopt);

  // The window clears the cart; the main worker sends the sale.
  EXPECT_EQ(load_draft(window, 7).value(), Draft{});
  ASSERT_TRUE(save_draft(window, 7, {}, std::nullopt));
  EXPECT_EQ(count_outbox(window).value(), 1);
  const std::uint64_t now = 1'700'000'100;
  const auto due = due_outbox_sales(main_worker, now);
  ASSERT_TRUE(due) << due.error().display();
  ASSERT_EQ(due->size(), 1u);
  EXPECT_EQ(due->front().number, sale.number);
  ASSERT_EQ(due->front().sale.value(), sale);
  ASSERT_TRUE(schedule_sale_retry(main_worker, sale.number, now));
  EXPECT_TRUE(due_outbox_sales(main_worker, now).value().empty());
  ASSERT_TRUE(mark_sale_sent(main_worker, sale.number, 5001));
  EXPECT_EQ(count_outbox(window).value(), 0);
  EXPECT_EQ(list_recent_sales(window, 7).value(),
            (std::vector<SaleQueueRow>{{sale.number, sale.total_minor, 5001, 0, 0}}));
  EXPECT_EQ(RawDb(db_path()).text("PRAGMA integrity_check"), "ok");
}

}  // namespace
}  // namespace brovik
