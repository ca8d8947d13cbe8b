#pragma once
// The checkouts the payment's tests start from: one that waits for its receipt (phase
// FiscalPending), as a window closed or killed while the register printed leaves it, which the
// session that enters the store takes up with a Pay; and a cash window ready to record one.
#include <gtest/gtest.h>

#include <string_view>

#include "app/core/app_state.hpp"
#include "app/payment/payment.hpp"
#include "app/register/register.hpp"
#include "model/intent.hpp"
#include "store/checkout/checkouts.hpp"
#include "store/drafts.hpp"
#include "store/local_store.hpp"

namespace brovik::app {

// The cash window open on `intent`, the store's draft, with the register's check passed, the
// cash `received` typed and the operator's password known: its confirmation records the checkout
// and sends its first Pay.
inline void ready_to_confirm_cash(RetailApp& app, std::uint64_t store_id, const Intent& intent,
                                  std::string_view received) {
  ASSERT_TRUE(save_draft(*app.local_store, static_cast<std::int64_t>(store_id), intent.draft.lines,
                         intent.draft.customer));
  payment_of(app).prepared_intent = intent;
  payment_of(app).preflight_passed = true;
  payment_of(app).received_input = std::string(received);
  register_of(app).operator_password = Secret(std::string_view("1234"));
}

inline void record_pending_checkout(LocalStore& store, std::uint64_t store_id, const Intent& intent) {
  ASSERT_TRUE(save_draft(store, static_cast<std::int64_t>(store_id), intent.draft.lines, intent.draft.customer));
  ASSERT_TRUE(begin_checkout(store, intent));
  ASSERT_TRUE(set_checkout_phase(store, intent.operation_id, CheckoutPhase::Prepared, CheckoutPhase::Paid));
  ASSERT_TRUE(set_checkout_phase(store, intent.operation_id, CheckoutPhase::Paid, CheckoutPhase::FiscalPending));
}

}  // namespace brovik::app
