#include "store/checkout/checkout_sale.hpp"

#include "store/record_scope.hpp"
#include "store/stored_rows.hpp"

namespace brovik {

StoreResult<std::optional<Sale>> sale_by_operation(LocalStore& store, std::string_view operation_id) {
  auto stmt = prepare_bound(store.connection(), "SELECT payload FROM sales WHERE operation_id=?1", {operation_id});
  if (!stmt) return fail(stmt.error());
  std::optional<Sale> sale;
  auto found = first_row(*stmt, [&](const sql::Statement& row) -> StoreResult<void> {
    auto read = read_stored<Sale>(row, 0, kStoredRecordCap, verify_saved_sale);
    if (!read) return fail(std::move(read).error());
    sale = std::move(*read);
    return {};
  });
  if (!found) return fail(std::move(found).error());
  return sale;
}

}  // namespace brovik
