#include "store/checkout/checkouts.hpp"

#include "model/json/json.hpp"
#include "model/texts.hpp"
#include "store/record_scope.hpp"
#include "store/stored_rows.hpp"
#include "store/texts.hpp"

namespace brovik {

namespace {

constexpr std::string_view kDraftSql = "SELECT payload FROM drafts WHERE store_id=?1";
constexpr std::string_view kActiveCheckoutSql =
    "SELECT payload,phase FROM checkouts WHERE phase NOT IN ('Complete','Canceled') LIMIT 1";
constexpr std::string_view kInsertCheckoutSql =
    "INSERT INTO checkouts(operation_id,warehouse_id,phase,payload) VALUES (?1,?2,'Prepared',?3)";
constexpr std::string_view kMovePhaseSql = "UPDATE checkouts SET phase=?1 WHERE operation_id=?2 AND phase=?3";

// The draft as the store keeps it for the intent's store; a missing row is a failure here,
// since the cashier confirmed a cart that must have been saved.
StoreResult<Draft> stored_draft_for(sql::Connection& db, std::int64_t store_id) {
  auto stmt = prepare_bound(db, kDraftSql, {store_id});
  if (!stmt) return fail(stmt.error());
  Draft draft;
  auto found = first_row(*stmt, [&](const sql::Statement& row) -> StoreResult<void> {
    auto read = read_stored<Draft>(row, 0, kStoredRecordCap);
    if (!read) return fail(std::move(read).error());
    draft = std::move(*read);
    return {};
  });
  if (!found) return fail(std::move(found).error());
  if (!*found) return fail(store_failure({SQLITE_NOTFOUND}));
  return draft;
}

bool allowed_move(CheckoutPhase from, CheckoutPhase to) {
  using P = CheckoutPhase;
  return (from == P::Prepared && (to == P::Paid || to == P::Canceled)) ||
         (from == P::Paid && to == P::FiscalPending) || (from == P::FiscalPending && to == P::Complete);
}

std::optional<CheckoutPhase> read_phase(std::string_view stored) {
  auto phase = json::from_json_text<CheckoutPhase>("\"" + std::string(stored) + "\"");
  if (!phase) return std::nullopt;
  return *phase;
}

}  // namespace

std::string checkout_phase_text(CheckoutPhase phase) {
  // An enumeration is always written; the quotes of the JSON string are dropped.
  const std::string quoted = json::to_json(phase).value();
  return quoted.substr(1, quoted.size() - 2);
}

StoreResult<void> begin_checkout(LocalStore& store, const Intent& intent) {
  if (auto valid = validate_checkout_intent(intent); !valid) return fail(SignInError::message(valid.error()));
  if (auto scope = require_record_scope(store, intent.client_id, intent.user_id); !scope) return scope;

  auto& db = store.connection();
  // The write lock is taken before the first check, so no other connection writes between
  // the comparison of the cart, the two counts and the insert.
  auto tx = sql::Transaction::begin(db, sql::Transaction::Mode::Immediate);
  if (!tx) return fail(store_failure(tx.error()));
  const auto store_id = static_cast<std::int64_t>(intent.warehouse_id);
  const auto draft = stored_draft_for(db, store_id);
  if (!draft) return fail(draft.error());
  if (*draft != intent.draft) return fail(SignInError::message(text::cart_changed));

  const auto active = count_active_checkouts(db);
  if (!active) return fail(store_failure(active.error()));
  if (*active != 0) return fail(SignInError::message(text::checkout_already_active));
  const auto waiting = count_outbox_for_checkout(db);
  if (!waiting) return fail(store_failure(waiting.error()));
  if (*waiting > kMaxWaitingSales) return fail(SignInError::message(text::outbox_full_before_checkout));

  const auto payload = encode_intent(intent);
  if (!payload) return fail(json::format_failure(payload.error()));
  const auto inserted = sql::execute_with_params(
      db, kInsertCheckoutSql, {std::string_view(intent.operation_id), store_id, std::string_view(*payload)});
  if (!inserted) return fail(store_failure(inserted.error()));
  if (auto committed = tx->commit(); !committed) return fail(store_failure(committed.error()));
  return {};
}

StoreResult<std::optional<ActiveCheckout>> active_checkout(LocalStore& store) {
  auto stmt = prepare_bound(store.connection(), kActiveCheckoutSql);
  if (!stmt) return fail(stmt.error());
  std::optional<Intent> intent;
  std::string phase_text;
  auto found = first_row(*stmt, [&](const sql::Statement& row) -> StoreResult<void> {
    if (auto copied = copy_text(row, 1, phase_text); !copied) return copied;
    auto read = read_stored<Intent>(row, 0, kStoredRecordCap, validate_checkout_intent);
    if (!read) return fail(std::move(read).error());
    intent = std::move(*read);
    return {};
  });
  if (!found) return fail(std::move(found).error());
  if (!*found) return std::optional<ActiveCheckout>();
  if (auto scope = require_record_scope(store, intent->client_id, intent->user_id); !scope)
    return fail(std::move(scope).error());
  const auto phase = read_phase(phase_text);
  if (!phase) return fail(SignInError::unsupported_format());
  return std::optional<ActiveCheckout>(ActiveCheckout{std::move(*intent), *phase});
}

StoreResult<void> set_checkout_phase(LocalStore& store, std::string_view operation_id, CheckoutPhase expected,
                                     CheckoutPhase next) {
  if (!allowed_move(expected, next)) return fail(SignInError::message(text::sale_check_failed));
  const std::string next_text = checkout_phase_text(next);
  const std::string expected_text = checkout_phase_text(expected);
  const auto changed = sql::execute_with_params(
      store.connection(), kMovePhaseSql,
      {std::string_view(next_text), operation_id, std::string_view(expected_text)});
  if (!changed) return fail(store_failure(changed.error()));
  if (*changed != 1) return fail(SignInError::message(text::sale_check_failed));
  return {};
}

sql::SqlResult<std::int64_t> count_active_checkouts(sql::Connection& db) {
  return sql::query_integer(db, "SELECT COUNT(*) FROM checkouts WHERE phase NOT IN ('Complete','Canceled')");
}

sql::SqlResult<std::int64_t> count_outbox_for_checkout(sql::Connection& db) {
  return sql::query_integer(db, "SELECT COUNT(*) FROM sale_outbox");
}

}  // namespace brovik
