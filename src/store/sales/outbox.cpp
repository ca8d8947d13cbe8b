#include "store/sales/outbox.hpp"

#include <algorithm>
#include <limits>

#include "model/texts.hpp"
#include "store/checkout/checkouts.hpp"
#include "store/record_scope.hpp"
#include "store/stored_rows.hpp"

namespace brovik {

namespace {

constexpr std::int64_t kMaxAttempts = 1'000'000;
constexpr std::int64_t kMaxStoredTime = std::numeric_limits<std::int64_t>::max();

constexpr std::string_view kDueSalesSql =
    "SELECT s.payload, o.attempts, o.sale_number FROM sale_outbox o "
    "JOIN sales s ON s.number=o.sale_number WHERE o.next_attempt<=?1 ORDER BY s.created_at,s.number LIMIT 10";
constexpr std::string_view kRetrySql =
    "UPDATE sale_outbox SET attempts=MIN(attempts+1,1000000),next_attempt=?1 WHERE sale_number=?2";
constexpr std::string_view kRecentSalesSql =
    "SELECT s.number,s.warehouse_id,s.total_minor,s.remote_id,COALESCE(o.attempts,0),COALESCE(o.next_attempt,0) "
    "FROM sales s LEFT JOIN sale_outbox o ON o.sale_number=s.number WHERE s.warehouse_id=?1 "
    "ORDER BY s.created_at DESC,s.number DESC LIMIT 100";

std::optional<std::uint32_t> attempts_of(const sql::Statement& stmt, int column) {
  const auto value = stmt.integer(column);
  if (!value || *value < 0 || *value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

// 15 s after the first attempt, doubling with each further one, at most 15 min.
std::uint64_t retry_delay(std::uint32_t attempts) {
  return std::min<std::uint64_t>(std::uint64_t{15} << std::min<std::uint32_t>(attempts, 6), 900);
}

// The sale of one due row, read through its cap and checked, and of the file's account.
StoreResult<Sale> checked_due_sale(const sql::Statement& row, const StoredScope& scope) {
  const auto attempts = attempts_of(row, 1);
  if (!attempts) return fail(store_failure({SQLITE_MISMATCH}));
  auto sale = read_stored<Sale>(row, 0, kStoredRecordCap, verify_saved_sale);
  if (!sale) return sale;
  // A sale naming another account than the file's is damage of this row, not a foreign
  // session: the session and the file agree, or the file would not have opened.
  if (StoredScope{sale->client_id, sale->user_id} != scope) return fail(SignInError::message(text::sale_check_failed));
  if (*attempts > kMaxAttempts) return fail(SignInError::message(text::sale_check_failed));
  return sale;
}

}  // namespace

StoreResult<std::vector<DueSale>> due_outbox_sales(LocalStore& store, std::uint64_t now) {
  const auto scope = read_stored_scope(store);
  if (!scope) return fail(scope.error());
  // The file must still be bound to the account it was opened for.
  if (!*scope || **scope != store.opened_for()) return fail(SignInError::session_invalid());
  const auto until = static_cast<std::int64_t>(std::min<std::uint64_t>(now, kMaxStoredTime));
  auto stmt = prepare_bound(store.connection(), kDueSalesSql, {until});
  if (!stmt) return fail(stmt.error());
  std::vector<DueSale> due;
  auto walked = for_each_row(*stmt, [&](const sql::Statement& row) -> StoreResult<void> {
    DueSale entry{{}, fail(store_failure({SQLITE_MISMATCH}))};
    // Without its key the entry could not even be rescheduled: the table itself is damaged.
    if (auto copied = copy_text(row, 2, entry.number); !copied) return copied;
    entry.sale = checked_due_sale(row, **scope);
    due.push_back(std::move(entry));
    return {};
  });
  if (!walked) return fail(std::move(walked).error());
  return due;
}

StoreResult<void> schedule_sale_retry(LocalStore& store, std::string_view number, std::uint64_t now) {
  auto stmt = prepare_bound(store.connection(), "SELECT attempts FROM sale_outbox WHERE sale_number=?1", {number});
  if (!stmt) return fail(stmt.error());
  std::uint32_t attempts = 0;
  auto found = first_row(*stmt, [&](const sql::Statement& row) -> StoreResult<void> {
    const auto stored = attempts_of(row, 0);
    if (!stored) return fail(store_failure({SQLITE_MISMATCH}));
    attempts = *stored;
    return {};
  });
  if (!found) return fail(std::move(found).error());
  if (!*found) return fail(store_failure({SQLITE_NOTFOUND}));
  std::uint64_t next = 0;
  if (__builtin_add_overflow(now, retry_delay(attempts), &next)) next = std::numeric_limits<std::uint64_t>::max();
  const auto bound = static_cast<std::int64_t>(std::min<std::uint64_t>(next, kMaxStoredTime));
  if (auto done = sql::execute_with_params(store.connection(), kRetrySql, {bound, number}); !done)
    return fail(store_failure(done.error()));
  return {};
}

StoreResult<void> mark_sale_sent(LocalStore& store, std::string_view number, std::int64_t remote_id) {
  if (remote_id < 1) return fail(SignInError::message(text::sale_check_failed));
  auto& db = store.connection();
  // Immediate: the read below must not turn into a write that fails at once because another
  // connection wrote in between; waiting for the lock is covered by the busy timeout.
  auto tx = sql::Transaction::begin(db, sql::Transaction::Mode::Immediate);
  if (!tx) return fail(store_failure(tx.error()));
  auto stmt = prepare_bound(db, "SELECT remote_id FROM sales WHERE number=?1", {number});
  if (!stmt) return fail(stmt.error());
  auto found = first_row(*stmt, [&](const sql::Statement& row) -> StoreResult<void> {
    if (row.is_null(0)) return {};
    const auto stored = row.integer(0);
    if (!stored) return fail(store_failure({SQLITE_MISMATCH}));
    if (*stored != remote_id) return fail(SignInError::message(text::sale_check_failed));
    return {};
  });
  if (!found) return fail(std::move(found).error());
  if (!*found) return fail(store_failure({SQLITE_NOTFOUND}));
  if (auto done = sql::execute_with_params(db, "UPDATE sales SET remote_id=?1 WHERE number=?2", {remote_id, number}); !done)
    return fail(store_failure(done.error()));
  if (auto done = sql::execute_with_params(db, "DELETE FROM sale_outbox WHERE sale_number=?1", {number}); !done)
    return fail(store_failure(done.error()));
  if (auto committed = tx->commit(); !committed) return fail(store_failure(committed.error()));
  return {};
}

StoreResult<std::int64_t> count_outbox(LocalStore& store) {
  const auto count = count_outbox_for_checkout(store.connection());
  if (!count) return fail(store_failure(count.error()));
  return *count;
}

StoreResult<std::vector<SaleQueueRow>> list_recent_sales(LocalStore& store, std::int64_t warehouse_id) {
  auto stmt = prepare_bound(store.connection(), kRecentSalesSql, {warehouse_id});
  if (!stmt) return fail(stmt.error());
  std::vector<SaleQueueRow> rows;
  auto walked = for_each_row(*stmt, [&](const sql::Statement& row) -> StoreResult<void> {
    const auto number = row.text(0);
    const auto total = row.integer(2);
    const auto attempts = attempts_of(row, 4);
    const auto next_attempt = row.integer(5);
    const auto remote = row.integer(3);
    if (!number || !total || !attempts || !next_attempt || (!remote && !row.is_null(3)))
      return fail(store_failure({SQLITE_MISMATCH}));
    rows.push_back({std::string(*number), *total, remote, *attempts, *next_attempt});
    return {};
  });
  if (!walked) return fail(std::move(walked).error());
  return rows;
}

}  // namespace brovik
