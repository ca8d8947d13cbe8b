#pragma once
// The cart of each store, kept in the drafts table so that it survives a restart. While a
// checkout is active every draft is frozen: the intent holds the cart that is being paid.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "base/result.hpp"
#include "model/cart.hpp"
#include "model/customer.hpp"
#include "store/local_store.hpp"
#include "store/sqlite.hpp"

namespace brovik {

// The rules a stored cart keeps: a store id above 0, at most 500 lines, valid product cards,
// quantities 1 to 9999 and no product on two lines. An empty cart passes.
Result<void, std::string> validate_cart(std::int64_t store_id, std::span<const CartLine> lines);

// The store's cart; an empty one when the store has none.
StoreResult<Draft> load_draft(LocalStore& store, std::int64_t store_id);

// Keeps the cart of a store, refused while a checkout is active. The customer must be one of
// the store's own.
StoreResult<void> save_draft(LocalStore& store, std::int64_t store_id, std::span<const CartLine> lines,
                             const std::optional<Customer>& customer);

// Inside the caller's transaction: removes the store's draft and tells how many rows went (0
// or 1). The caller turns a failure into its own text.
sql::SqlResult<std::int64_t> delete_draft(sql::Connection& db, std::int64_t store_id);

}  // namespace brovik
