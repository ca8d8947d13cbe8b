#pragma once
// A store whose recorded checkout waits for its receipt (phase FiscalPending), as a window
// closed or killed while the register printed leaves it: the session that enters the store
// takes it up with a Pay.
#include <gtest/gtest.h>

#include "model/intent.hpp"
#include "store/checkout/checkouts.hpp"
#include "store/drafts.hpp"
#include "store/local_store.hpp"

namespace brovik::app {

inline void record_pending_checkout(LocalStore& store, std::uint64_t store_id, const Intent& intent) {
  ASSERT_TRUE(save_draft(store, static_cast<std::int64_t>(store_id), intent.draft.lines, intent.draft.customer));
  ASSERT_TRUE(begin_checkout(store, intent));
  ASSERT_TRUE(set_checkout_phase(store, intent.operation_id, CheckoutPhase::Prepared, CheckoutPhase::Paid));
  ASSERT_TRUE(set_checkout_phase(store, intent.operation_id, CheckoutPhase::Paid, CheckoutPhase::FiscalPending));
}

}  // namespace brovik::app
