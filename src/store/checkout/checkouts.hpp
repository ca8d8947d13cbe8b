#pragma once
// The durable record of one cash payment in progress. A checkout moves only by
// compare-and-set: Prepared to Paid or Canceled, Paid to FiscalPending, FiscalPending to
// Complete. At most one checkout is active (neither Complete nor Canceled); while it is, no
// draft changes and no other checkout begins. No checkout row is ever deleted.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/intent.hpp"
#include "store/local_store.hpp"
#include "store/sqlite.hpp"

namespace brovik {

struct ActiveCheckout {
  Intent intent;
  CheckoutPhase phase = CheckoutPhase::Prepared;
};

// The bare name of the phase, as the phase column holds it.
std::string checkout_phase_text(CheckoutPhase phase);

// Records the confirmed payment in phase Prepared, under the write lock: the intent's cart
// must equal the store's draft, no checkout may be active and the outbox must have room.
StoreResult<void> begin_checkout(LocalStore& store, const Intent& intent);

// The checkout left unfinished, with its phase; none when every checkout is final.
StoreResult<std::optional<ActiveCheckout>> active_checkout(LocalStore& store);

// Moves the checkout from `expected` to `next`, only when that move is allowed and the row
// still has the expected phase: of two moves from one phase only the first wins.
StoreResult<void> set_checkout_phase(LocalStore& store, std::string_view operation_id, CheckoutPhase expected,
                                     CheckoutPhase next);

// The outbox holds at most 10,000 sales: neither a checkout nor a sale begins past 9,999.
inline constexpr std::int64_t kMaxWaitingSales = 9'999;

sql::SqlResult<std::int64_t> count_active_checkouts(sql::Connection& db);
sql::SqlResult<std::int64_t> count_outbox_for_checkout(sql::Connection& db);

}  // namespace brovik
