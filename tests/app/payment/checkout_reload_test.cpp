// After a checkout answer, once no checkout is left, the cart is the store's draft: a sale that
// finished while its answer went to an ended session must not leave its lines for sale again.
#include <gtest/gtest.h>

#include "app/app_fixture.hpp"
#include "model/texts.hpp"
#include "store/checkout/checkouts.hpp"
#include "store/drafts.hpp"
#include "store/road_fixture.hpp"
#include "store/sales/record_sale.hpp"

namespace brovik::app::testing {
namespace {

class CheckoutReload : public AppTest {
 protected:
  const Intent intent_ = valid_intent();

  // The cashier's confirmed cash: the cart saved as the draft, the checkout recorded from it.
  void record_checkout() {
    LocalStore store = account_store();
    ASSERT_TRUE(save_draft(store, 3, intent_.draft.lines, intent_.draft.customer));
    ASSERT_TRUE(begin_checkout(store, intent_));
  }
  // The checkout worker's side of the recorded checkout, as far as the sale stored and the
  // checkout complete: the draft is gone with it.
  void finish_sale_in_store() {
    LocalStore store = account_store();
    const std::string& id = intent_.operation_id;
    ASSERT_TRUE(set_checkout_phase(store, id, CheckoutPhase::Prepared, CheckoutPhase::Paid));
    ASSERT_TRUE(set_checkout_phase(store, id, CheckoutPhase::Paid, CheckoutPhase::FiscalPending));
    ASSERT_TRUE(record_sale(store, brovik::testing::road_sale(intent_)));
    ASSERT_TRUE(set_checkout_phase(store, id, CheckoutPhase::FiscalPending, CheckoutPhase::Complete));
  }
  // The session starts in the pump's last step and looks for its checkout as it enters the store.
  void start_session_and_follow() {
    start_session();
    poll_worker_events(app());
  }
  std::optional<checkout::CheckoutCommand> taken_by_worker() { return peers().checkout.commands().try_receive().value; }
  void answer(Result<std::optional<Sale>, SignInError> result, std::uint64_t generation) {
    ASSERT_TRUE(peers().checkout.answer({std::move(result), generation, false}));
    poll_worker_events(app());
  }
};

TEST_F(CheckoutReload, ASessionResetWhileAPayRunsEndsWithTheSoldCartEmpty) {
  record_checkout();
  start_session_and_follow();
  ASSERT_TRUE(payment_of(app()).checkout_busy);
  ASSERT_TRUE(taken_by_worker()) << "the first Pay";
  const std::uint64_t first_generation = app().session_generation;

  // The session ends and starts again while the worker prints: the new session reads the draft,
  // still whole, and takes the checkout up again with a second Pay.
  main_event(worker::event::SignedOut{Result<void, SignInError>()});
  start_session_and_follow();
  ASSERT_EQ(cart_of(app()).lines, intent_.draft.lines);
  ASSERT_TRUE(payment_of(app()).checkout_busy);
  ASSERT_TRUE(taken_by_worker()) << "the second Pay";

  finish_sale_in_store();
  Sale sold = brovik::testing::road_sale(intent_);
  answer(std::optional<Sale>(sold), first_generation);  // dropped: its session has ended
  EXPECT_TRUE(payment_of(app()).checkout_busy);
  answer(fail(SignInError::message(text::sale_check_failed)), app().session_generation);

  EXPECT_FALSE(payment_of(app()).checkout_busy);
  EXPECT_FALSE(payment_of(app()).active_checkout);
  EXPECT_TRUE(cart_of(app()).lines.empty());
  EXPECT_FALSE(cart_of(app()).customer);
  EXPECT_EQ(payment_of(app()).status, text::sale_check_failed);
  EXPECT_EQ(sales_of(app()).count, 1u);
  EXPECT_FALSE(payment_in_progress(app())) << "the cash button is offered for a new sale only";
}

TEST_F(CheckoutReload, ALateAnswerWithNothingInFlightTakesTheStoresCart) {
  record_checkout();
  start_session_and_follow();
  ASSERT_TRUE(taken_by_worker());
  const std::uint64_t first_generation = app().session_generation;
  // The worker finishes the sale while the new session starts: the session found no checkout,
  // so nothing is sent, but it read the draft a moment before, still whole.
  main_event(worker::event::SignedOut{Result<void, SignInError>()});
  finish_sale_in_store();
  start_session();
  EXPECT_FALSE(taken_by_worker());
  take_checked_lines(cart_of(app()), intent_.draft.lines);

  answer(std::optional<Sale>(brovik::testing::road_sale(intent_)), first_generation);
  EXPECT_FALSE(taken_by_worker());
  EXPECT_FALSE(payment_of(app()).checkout_busy);
  EXPECT_TRUE(cart_of(app()).lines.empty());
  EXPECT_FALSE(payment_of(app()).active_checkout);
  EXPECT_EQ(payment_of(app()).status, "") << "the answer itself is not this session's";
}

TEST_F(CheckoutReload, AnUnfinishedCheckoutKeepsTheFrozenCart) {
  record_checkout();
  start_session_and_follow();
  ASSERT_TRUE(taken_by_worker());
  answer(fail(SignInError::message("Касса не отвечает.")), app().session_generation);
  ASSERT_TRUE(payment_of(app()).active_checkout);
  EXPECT_EQ(cart_of(app()).lines, intent_.draft.lines);
  EXPECT_EQ(payment_of(app()).status, "Касса не отвечает.");
}

}  // namespace
}  // namespace brovik::app::testing
