/*
 * Keeps the last fetched stock of each product per store as JSON text in one table keyed by store
 * and product. A save checks the batch first, then upserts every record inside one transaction and
 * commits only when all of them have passed. A read prepares one SELECT and reruns it for each id.
 * Each payload is checked at write time against the same character cap the reader applies, so
 * whatever is saved can be read back.
 */
#include "store/stock_snapshots.hpp"

#include <string>

#include "model/json/json.hpp"
#include "model/json/reader.hpp"
#include "store/stored_rows.hpp"
#include "store/texts.hpp"

namespace brovik {

namespace {

SignInError invalid_record() { return SignInError::message(text::stock_record_invalid); }

// A failure leaves the transaction to roll back as it goes.
StoreResult<void> upsert_all(sql::Connection& db, std::int64_t store_id, const std::vector<Stock>& snapshots) {
  auto tx = sql::Transaction::begin(db);
  if (!tx) return fail(store_failure(tx.error()));
  auto upsert = prepare_bound(
      db,
      "INSERT INTO stock_snapshots(store_id,product_id,payload) VALUES(?1,?2,?3) ON "
      "CONFLICT(store_id,product_id) DO UPDATE SET payload=excluded.payload");
  if (!upsert) return fail(upsert.error());
  for (const Stock& stock : snapshots) {
    // A uint64 id above 2^63-1 converts to a negative value, so the single test below refuses both
    // 0 and ids such as 2^63.
    const auto product_id = static_cast<std::int64_t>(stock.product_id);
    if (product_id < 1 || (stock.location && stock.location->size() > kMaxStockLocationBytes))
      return fail(invalid_record());
    const auto payload = json::to_json(stock);
    // A location within its limit can still grow past the read cap once escaped; a text that
    // is not UTF-8 could not be read at all. Either would make the snapshot unreadable.
    if (!payload || sql::text_length(*payload) > kMaxStockPayloadChars || !json::valid_utf8(*payload))
      return fail(invalid_record());
    if (auto bound = sql::bind_values(*upsert, {store_id, product_id, std::string_view(*payload)}); !bound)
      return fail(store_failure(bound.error()));
    if (auto done = sql::step_execute(db, *upsert); !done) return fail(store_failure(done.error()));
    // A stepped statement must be reset before the next record's values are bound and it runs
    // again.
    upsert->reset();
  }
  if (auto committed = tx->commit(); !committed) return fail(store_failure(committed.error()));
  return {};
}

}  // namespace

StoreResult<void> save_stock_snapshots(LocalStore& store, std::int64_t store_id, const std::vector<Stock>& snapshots) {
  if (store_id < 1 || snapshots.size() > kMaxStockSnapshots)
    return fail(SignInError::message(text::stock_request_invalid));
  return upsert_all(store.connection(), store_id, snapshots);
}

StoreResult<std::vector<Stock>> read_stock_snapshot(LocalStore& store, std::int64_t store_id,
                                                    const std::vector<std::uint64_t>& product_ids) {
  // An empty list reads nothing and gives an empty vector.
  if (product_ids.size() > kMaxStockSnapshots) return fail(SignInError::message(text::too_many_product_variants));
  auto stmt = prepare_bound(store.connection(), "SELECT payload FROM stock_snapshots WHERE store_id=?1 AND product_id=?2");
  if (!stmt) return fail(stmt.error());
  std::vector<Stock> found;
  for (const std::uint64_t id : product_ids) {
    if (auto bound = sql::bind_values(*stmt, {store_id, static_cast<std::int64_t>(id)}); !bound)
      return fail(store_failure(bound.error()));
    // No row gives false rather than a failure, so that id is skipped; first_row also resets the
    // statement for the next id.
    auto read = first_row(*stmt, [&](const sql::Statement& row) -> StoreResult<void> {
      // This is the same cap the write check uses.
      auto stock = read_stored<Stock>(row, 0, kMaxStockPayloadChars);
      if (!stock) return fail(std::move(stock).error());
      found.push_back(std::move(*stock));
      return {};
    });
    if (!read) return fail(std::move(read).error());
  }
  return found;
}

}  // namespace brovik
