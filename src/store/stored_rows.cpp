#include "store/stored_rows.hpp"

namespace brovik {

StoreResult<sql::Statement> prepare_bound(sql::Connection& db, std::string_view sql,
                                          std::initializer_list<sql::SqlValue> values) {
  auto stmt = sql::prepare_statement(db, sql);
  if (!stmt) return fail(store_failure(stmt.error()));
  if (auto bound = sql::bind_values(*stmt, values); !bound) return fail(store_failure(bound.error()));
  return std::move(*stmt);
}

StoreResult<void> copy_text(const sql::Statement& row, int column, std::string& out) {
  const auto text = row.text(column);
  if (!text) return fail(store_failure({SQLITE_MISMATCH}));
  out.assign(*text);
  return {};
}

StoreResult<std::string_view> read_stored_text(const sql::Statement& row, int column, std::size_t max_chars) {
  auto text = row.capped_text(column, max_chars);
  if (!text) return fail(store_failure(sql::SqlError{text.error()}));
  return *text;
}

}  // namespace brovik
