/*
 * Small helpers that prepare and bind statements and read text columns through caps and UTF-8 and
 * NUL checks, turning each SQLite error code into the store's failure.
 */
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

StoreResult<std::string_view> stored_json_text(const sql::Statement& row, int column, std::size_t max_chars) {
  sqlite3_stmt* stmt = row.get();
  // A column of another type is refused here rather than converted to text by SQLite.
  if (sqlite3_column_type(stmt, column) != SQLITE_TEXT) return fail(store_failure({SQLITE_MISMATCH}));
  // No more bytes than the cap allows characters: not over the cap, however they are counted.
  const auto bytes = static_cast<std::size_t>(sqlite3_column_bytes(stmt, column));
  // More bytes does not mean more characters: 20,000 bytes of two-byte letters are only 10,000
  // characters, under a 16,384 cap, so the longer text is counted in full.
  if (bytes > max_chars) return read_stored_text(row, column, max_chars);
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  if (p == nullptr) return fail(store_failure({SQLITE_NOMEM}));
  return std::string_view(p, bytes);
}

std::optional<SignInError> refused_as_text(std::string_view text) {
  // A NUL would pass unnoticed inside a string_view, so it is searched for explicitly.
  if (text.find('\0') != std::string_view::npos || !json::valid_utf8(text)) return store_failure({SQLITE_MISMATCH});
  return std::nullopt;
}

}  // namespace brovik
