#include "store/drafts.hpp"

#include "base/limits.hpp"
#include "model/json/json.hpp"
#include "store/checkout/checkouts.hpp"
#include "store/stored_rows.hpp"
#include "store/texts.hpp"

namespace brovik {

namespace {

// The condition is repeated inside the statement: a checkout that begins after the count
// of save_draft makes the write change nothing instead of altering a frozen cart.
constexpr std::string_view kSaveDraftSql =
    "INSERT INTO drafts(store_id,payload) SELECT ?1,?2\n"
    "            WHERE NOT EXISTS(SELECT 1 FROM checkouts WHERE phase NOT IN ('Complete','Canceled'))\n"
    "            ON CONFLICT(store_id) DO UPDATE SET payload=excluded.payload\n"
    "            WHERE NOT EXISTS(SELECT 1 FROM checkouts WHERE phase NOT IN ('Complete','Canceled'))";

StoreResult<bool> customer_exists(LocalStore& store, std::uint64_t id) {
  if (!valid_id(id)) return false;
  auto stmt = prepare_bound(store.connection(), "SELECT 1 FROM customers WHERE id=?1", {static_cast<std::int64_t>(id)});
  if (!stmt) return fail(stmt.error());
  return first_row(*stmt, [](const sql::Statement&) -> StoreResult<void> { return {}; });
}

}  // namespace

Result<void, std::string> validate_cart(std::int64_t store_id, std::span<const CartLine> lines) {
  if (store_id <= 0 || lines.size() > kMaxCartLines) return fail(std::string(text::store_cart_invalid));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const CartLine& line = lines[i];
    if (auto card = validate_product_card(line.product); !card) return card;
    if (line.quantity == 0 || line.quantity > kMaxLineQuantity || product_repeats_earlier(lines, i))
      return fail(std::string(text::cart_line_quantity_invalid));
  }
  return {};
}

StoreResult<Draft> load_draft(LocalStore& store, std::int64_t store_id) {
  auto stmt = prepare_bound(store.connection(), "SELECT payload FROM drafts WHERE store_id=?1", {store_id});
  if (!stmt) return fail(stmt.error());
  Draft draft;
  // The stored cart is read whole: only the check of its lines bounds it.
  auto found = first_row(*stmt, [&](const sql::Statement& row) -> StoreResult<void> {
    const auto payload = row.text(0);
    if (!payload) return fail(store_failure({SQLITE_MISMATCH}));
    auto read = decode_stored<Draft>(*payload);
    if (!read) return fail(std::move(read).error());
    draft = std::move(*read);
    return {};
  });
  if (!found) return fail(std::move(found).error());
  if (auto cart = validate_cart(store_id, draft.lines); !cart) return fail(SignInError::message(cart.error()));
  if (draft.customer) {
    if (auto customer = validate_customer(*draft.customer); !customer) return fail(SignInError::message(customer.error()));
  }
  return draft;
}

StoreResult<void> save_draft(LocalStore& store, std::int64_t store_id, std::span<const CartLine> lines,
                             const std::optional<Customer>& customer) {
  if (auto cart = validate_cart(store_id, lines); !cart) return fail(SignInError::message(cart.error()));
  const auto active = count_active_checkouts(store.connection());
  if (!active) return fail(store_failure(active.error()));
  if (*active != 0) return fail(SignInError::message(text::draft_frozen_by_checkout));
  if (customer) {
    if (auto valid = validate_customer(*customer); !valid) return fail(SignInError::message(valid.error()));
    const auto exists = customer_exists(store, customer->id);
    if (!exists) return fail(exists.error());
    if (!*exists) return fail(SignInError::message(text::customer_not_in_store));
  }
  const Draft draft{std::vector<CartLine>(lines.begin(), lines.end()), customer};
  const auto payload = json::to_json(draft);
  if (!payload) return fail(json::format_failure(payload.error()));
  const auto changed = sql::execute_with_params(store.connection(), kSaveDraftSql, {store_id, *payload});
  if (!changed) return fail(store_failure(changed.error()));
  if (*changed != 1) return fail(SignInError::message(text::draft_frozen_by_checkout));
  return {};
}

sql::SqlResult<std::int64_t> delete_draft(sql::Connection& db, std::int64_t store_id) {
  return sql::execute_with_params(db, "DELETE FROM drafts WHERE store_id=?1", {store_id});
}

}  // namespace brovik
