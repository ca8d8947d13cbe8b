#include "store/sales/record_sale.hpp"

#include "model/json/json.hpp"
#include "model/texts.hpp"
#include "store/checkout/checkouts.hpp"
#include "store/drafts.hpp"
#include "store/record_scope.hpp"
#include "store/stored_rows.hpp"
#include "store/texts.hpp"

namespace brovik {

namespace {

constexpr std::string_view kInsertSaleSql =
    "INSERT INTO sales(number,operation_id,warehouse_id,total_minor,payload,created_at) VALUES (?1,?2,?3,?4,?5,?6)";
constexpr std::string_view kInsertOutboxSql =
    "INSERT INTO sale_outbox(sale_number,attempts,next_attempt) VALUES (?1,0,0)";

// The payload of a sale already stored under the number; read whole, since it is only
// compared byte for byte.
StoreResult<std::optional<std::string>> stored_payload(sql::Connection& db, std::string_view number) {
  auto stmt = prepare_bound(db, "SELECT payload FROM sales WHERE number=?1", {number});
  if (!stmt) return fail(stmt.error());
  std::optional<std::string> payload;
  auto found = first_row(*stmt, [&](const sql::Statement& row) { return copy_text(row, 0, payload.emplace()); });
  if (!found) return fail(std::move(found).error());
  return payload;
}

void tell(const RecordSaleProbe& probe, RecordSaleStep step) {
  if (probe) probe(step);
}

}  // namespace

StoreResult<void> record_sale(LocalStore& store, const Sale& sale, const RecordSaleProbe& probe) {
  if (auto verified = verify_saved_sale(sale); !verified) return fail(SignInError::message(verified.error()));
  if (auto scope = require_record_scope(store, sale.client_id, sale.user_id); !scope) return scope;

  auto& db = store.connection();
  const auto existing = stored_payload(db, sale.number);
  if (!existing) return fail(existing.error());
  const auto payload = sale_to_json(sale);
  if (!payload) return fail(json::format_failure(payload.error()));
  if (*existing) {
    // A repeated recording of the same sale (a resumed checkout) changes nothing.
    if (**existing == *payload) return {};
    return fail(SignInError::message(text::sale_check_failed));
  }

  const auto store_id = static_cast<std::int64_t>(sale.warehouse_id);
  const auto draft = load_draft(store, store_id);
  if (!draft) return fail(draft.error());
  if (!sale_lines_match_cart(sale, draft->lines) || sale.customer != draft->customer)
    return fail(SignInError::message(text::sale_check_failed));

  // Immediate, so that waiting for another writer is covered by the busy timeout: a deferred
  // transaction that read first fails at once when another connection wrote in between, and
  // by now the receipt has been printed.
  auto tx = sql::Transaction::begin(db, sql::Transaction::Mode::Immediate);
  if (!tx) return fail(store_failure(tx.error()));
  tell(probe, RecordSaleStep::Began);
  const auto waiting = count_outbox_for_checkout(db);
  if (!waiting) return fail(store_failure(waiting.error()));
  if (*waiting > kMaxWaitingSales) return fail(SignInError::message(text::outbox_full));
  tell(probe, RecordSaleStep::OutboxCounted);

  auto sale_row = sql::execute_with_params(db, kInsertSaleSql,
                                           {std::string_view(sale.number), std::string_view(sale.operation_id), store_id,
                                            sale.total_minor, std::string_view(*payload),
                                            static_cast<std::int64_t>(sale.occurred_at)});
  if (!sale_row) return fail(store_failure(sale_row.error()));
  tell(probe, RecordSaleStep::SaleInserted);
  if (auto entry = sql::execute_with_params(db, kInsertOutboxSql, {std::string_view(sale.number)}); !entry)
    return fail(store_failure(entry.error()));
  tell(probe, RecordSaleStep::OutboxInserted);
  if (auto deleted = delete_draft(db, store_id); !deleted) return fail(store_failure(deleted.error()));
  tell(probe, RecordSaleStep::DraftDeleted);
  if (auto committed = tx->commit(); !committed) return fail(store_failure(committed.error()));
  tell(probe, RecordSaleStep::Committed);
  return {};
}

}  // namespace brovik
