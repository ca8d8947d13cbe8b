#include "store/sales/outbox.hpp"

#include <algorithm>
#include <limits>

#include "base/texts.hpp"
#include "model/json/json.hpp"
#include "model/texts.hpp"
#include "store/checkout/checkouts.hpp"
#include "store/record_scope.hpp"

namespace brovik {

namespace {

constexpr std::int64_t kMaxAttempts = 1'000'000;
constexpr std::int64_t kMaxStoredTime = std::numeric_limits<std::int64_t>::max();

constexpr std::string_view kDueSalesSql =
    "SELECT CASE WHEN length(s.payload)<=?1 THEN s.payload ELSE NULL END, o.attempts FROM sale_outbox o "
    "JOIN sales s ON s.number=o.sale_number WHERE o.next_attempt<=?2 ORDER BY s.created_at,s.number LIMIT 10";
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

}  // namespace

StoreResult<std::vector<Sale>> due_outbox_sales(LocalStore& store, std::uint64_t now) {
  auto stmt = sql::prepare_statement(store.connection(), kDueSalesSql);
  const auto until = static_cast<std::int64_t>(std::min<std::uint64_t>(now, kMaxStoredTime));
  if (!stmt || !stmt->bind(1, kStoredRecordCap) || !stmt->bind(2, until)) return fail(store_failure());
  std::vector<Sale> sales;
  // Each row is checked whole before the next is read: the oldest damaged sale decides the
  // failure that stops the pass.
  for (;;) {
    auto row = sql::next_row(*stmt);
    if (!row) return fail(store_failure());
    if (!*row) break;
    const auto payload = stmt->text(0);
    const auto attempts = attempts_of(*stmt, 1);
    if (!payload || !attempts) return fail(store_failure());
    auto sale = json::from_json_text<Sale>(*payload);
    if (!sale) return fail(SignInError::message(text::unsupported_format));
    if (auto verified = verify_saved_sale(*sale); !verified) return fail(SignInError::message(verified.error()));
    if (auto scope = require_record_scope(store, sale->client_id, sale->user_id); !scope)
      return fail(std::move(scope).error());
    if (*attempts > kMaxAttempts) return fail(SignInError::message(text::sale_check_failed));
    sales.push_back(std::move(*sale));
  }
  return sales;
}

StoreResult<void> schedule_sale_retry(LocalStore& store, std::string_view number, std::uint64_t now) {
  std::uint32_t attempts = 0;
  {
    auto stmt = sql::prepare_statement(store.connection(), "SELECT attempts FROM sale_outbox WHERE sale_number=?1");
    if (!stmt || !stmt->bind(1, number)) return fail(store_failure());
    auto row = sql::next_row(*stmt);
    if (!row || !*row) return fail(store_failure());
    const auto stored = attempts_of(*stmt, 0);
    if (!stored) return fail(store_failure());
    attempts = *stored;
  }
  std::uint64_t next = 0;
  if (__builtin_add_overflow(now, retry_delay(attempts), &next)) next = std::numeric_limits<std::uint64_t>::max();
  const auto bound = static_cast<std::int64_t>(std::min<std::uint64_t>(next, kMaxStoredTime));
  if (!sql::execute_with_params(store.connection(), kRetrySql, {bound, number})) return fail(store_failure());
  return {};
}

StoreResult<void> mark_sale_sent(LocalStore& store, std::string_view number, std::int64_t remote_id) {
  if (remote_id < 1) return fail(SignInError::message(text::sale_check_failed));
  auto& db = store.connection();
  // Immediate: the read below must not turn into a write that fails at once because another
  // connection wrote in between; waiting for the lock is covered by the busy timeout.
  auto tx = sql::Transaction::begin(db, sql::Transaction::Mode::Immediate);
  if (!tx) return fail(store_failure());
  {
    auto stmt = sql::prepare_statement(db, "SELECT remote_id FROM sales WHERE number=?1");
    if (!stmt || !stmt->bind(1, number)) return fail(store_failure());
    auto row = sql::next_row(*stmt);
    if (!row || !*row) return fail(store_failure());
    if (!stmt->is_null(0)) {
      const auto stored = stmt->integer(0);
      if (!stored) return fail(store_failure());
      if (*stored != remote_id) return fail(SignInError::message(text::sale_check_failed));
    }
  }
  if (!sql::execute_with_params(db, "UPDATE sales SET remote_id=?1 WHERE number=?2", {remote_id, number}) ||
      !sql::execute_with_params(db, "DELETE FROM sale_outbox WHERE sale_number=?1", {number}))
    return fail(store_failure());
  if (!tx->commit()) return fail(store_failure());
  return {};
}

StoreResult<std::int64_t> count_outbox(LocalStore& store) {
  const auto count = count_outbox_for_checkout(store.connection());
  if (!count) return fail(store_failure());
  return *count;
}

StoreResult<std::vector<SaleQueueRow>> list_recent_sales(LocalStore& store, std::int64_t warehouse_id) {
  auto stmt = sql::prepare_statement(store.connection(), kRecentSalesSql);
  if (!stmt || !stmt->bind(1, warehouse_id)) return fail(store_failure());
  std::vector<SaleQueueRow> rows;
  for (;;) {
    auto row = sql::next_row(*stmt);
    if (!row) return fail(store_failure());
    if (!*row) break;
    const auto number = stmt->text(0);
    const auto total = stmt->integer(2);
    const auto attempts = attempts_of(*stmt, 4);
    const auto next_attempt = stmt->integer(5);
    const auto remote = stmt->integer(3);
    if (!number || !total || !attempts || !next_attempt || (!remote && !stmt->is_null(3)))
      return fail(store_failure());
    rows.push_back({std::string(*number), *total, remote, *attempts, *next_attempt});
  }
  return rows;
}

}  // namespace brovik
