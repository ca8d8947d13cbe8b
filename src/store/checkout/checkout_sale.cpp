#include "store/checkout/checkout_sale.hpp"

#include "base/texts.hpp"
#include "model/json/json.hpp"
#include "store/record_scope.hpp"

namespace brovik {

StoreResult<std::optional<Sale>> sale_by_operation(LocalStore& store, std::string_view operation_id) {
  std::optional<Sale> sale;
  {
    auto stmt = sql::prepare_statement(
        store.connection(), "SELECT CASE WHEN length(payload)<=?1 THEN payload ELSE NULL END FROM sales WHERE operation_id=?2");
    if (!stmt || !stmt->bind(1, kStoredRecordCap) || !stmt->bind(2, operation_id)) return fail(store_failure());
    auto row = sql::next_row(*stmt);
    if (!row) return fail(store_failure());
    if (!*row) return std::optional<Sale>();
    const auto payload = stmt->text(0);
    if (!payload) return fail(store_failure());
    auto read = json::from_json_text<Sale>(*payload);
    if (!read) return fail(SignInError::message(text::unsupported_format));
    sale = std::move(*read);
  }
  if (auto verified = verify_saved_sale(*sale); !verified) return fail(SignInError::message(verified.error()));
  return sale;
}

}  // namespace brovik
