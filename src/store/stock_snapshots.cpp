#include "store/stock_snapshots.hpp"

#include <string>

#include "base/texts.hpp"
#include "model/json/json.hpp"
#include "model/json/reader.hpp"
#include "store/texts.hpp"

namespace brovik {

namespace {

// Why a save stopped, before its transaction is rolled back.
enum class SaveFault { Record, Database };

Result<void, SaveFault> upsert_all(sql::Connection& db, std::int64_t store_id, const std::vector<Stock>& snapshots) {
  auto tx = sql::Transaction::begin(db);
  if (!tx) return fail(SaveFault::Database);
  auto upsert = sql::prepare_statement(
      db,
      "INSERT INTO stock_snapshots(store_id,product_id,payload) VALUES(?1,?2,?3) ON "
      "CONFLICT(store_id,product_id) DO UPDATE SET payload=excluded.payload");
  if (!upsert) return fail(SaveFault::Database);
  for (const Stock& stock : snapshots) {
    const auto product_id = static_cast<std::int64_t>(stock.product_id);
    if (product_id < 1 || (stock.location && stock.location->size() > kMaxStockLocationBytes))
      return fail(SaveFault::Record);
    const auto payload = json::to_json(stock);
    // A location within its limit can still grow past the read cap once escaped; a text that
    // is not UTF-8 could not be read at all. Either would make the snapshot unreadable.
    if (!payload || sql::text_length(*payload) > kMaxStockPayloadChars || !json::valid_utf8(*payload))
      return fail(SaveFault::Record);
    if (!upsert->bind(1, store_id) || !upsert->bind(2, product_id) || !upsert->bind(3, *payload))
      return fail(SaveFault::Database);
    if (!sql::step_execute(db, *upsert)) return fail(SaveFault::Database);
    upsert->reset();
  }
  if (!tx->commit()) return fail(SaveFault::Database);
  return {};
}

}  // namespace

StoreResult<void> save_stock_snapshots(LocalStore& store, std::int64_t store_id, const std::vector<Stock>& snapshots) {
  if (store_id < 1 || snapshots.size() > kMaxStockSnapshots)
    return fail(SignInError::message(text::stock_request_invalid));
  auto saved = upsert_all(store.connection(), store_id, snapshots);
  if (!saved) {
    return fail(saved.error() == SaveFault::Record ? SignInError::message(text::stock_record_invalid)
                                                   : store_failure());
  }
  return {};
}

StoreResult<std::vector<Stock>> read_stock_snapshot(LocalStore& store, std::int64_t store_id,
                                                    const std::vector<std::uint64_t>& product_ids) {
  if (product_ids.size() > kMaxStockSnapshots) return fail(SignInError::message(text::too_many_product_variants));
  auto stmt = sql::prepare_statement(store.connection(),
                                     "SELECT CASE WHEN length(payload)<=?3 THEN payload ELSE NULL END FROM "
                                     "stock_snapshots WHERE store_id=?1 AND product_id=?2");
  if (!stmt || !stmt->bind(3, static_cast<std::int64_t>(kMaxStockPayloadChars))) return fail(store_failure());
  std::vector<Stock> found;
  for (const std::uint64_t id : product_ids) {
    if (!stmt->bind(1, store_id) || !stmt->bind(2, static_cast<std::int64_t>(id))) return fail(store_failure());
    auto payload = sql::first_row_text(*stmt);
    if (!payload) return fail(store_failure());
    if (!*payload) continue;
    auto stock = json::from_json_text<Stock>(**payload);
    if (!stock) return fail(SignInError::message(text::unsupported_format));
    found.push_back(std::move(*stock));
  }
  return found;
}

}  // namespace brovik
