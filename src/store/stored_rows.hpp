#pragma once
// The shapes every read of the store takes, written once: a statement prepared with its
// values bound, a walk over its rows, and a record kept as JSON text read back through its
// cap, decoded and checked. A failed SQLite step is the store's failure with SQLite's code
// as its cause; a text that does not decode is the format failure with where it stopped.
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "base/result.hpp"
#include "base/sign_in_error.hpp"
#include "model/json/json.hpp"
#include "store/local_store.hpp"
#include "store/sqlite.hpp"

namespace brovik {

// Prepares one statement and binds `values` to ?1, ?2, ... in order.
StoreResult<sql::Statement> prepare_bound(sql::Connection& db, std::string_view sql,
                                          std::initializer_list<sql::SqlValue> values = {});

// Hands each row to `on_row(const sql::Statement&)`, which returns StoreResult<void>, until
// the rows end or `on_row` fails; its failure stops the walk and is returned as it is.
template <class OnRow>
StoreResult<void> for_each_row(sql::Statement& stmt, OnRow&& on_row) {
  for (;;) {
    auto row = sql::next_row(stmt);
    if (!row) return fail(store_failure(row.error()));
    if (!*row) return {};
    if (auto taken = on_row(std::as_const(stmt)); !taken) {
      stmt.reset();
      return taken;
    }
  }
}

// The first row only, handed to `on_row` as by for_each_row; the statement is reset
// afterwards so that its next run starts afresh. False when there is no row.
template <class OnRow>
StoreResult<bool> first_row(sql::Statement& stmt, OnRow&& on_row) {
  auto row = sql::next_row(stmt);
  if (!row) return fail(store_failure(row.error()));
  if (!*row) return false;
  auto taken = on_row(std::as_const(stmt));
  stmt.reset();
  if (!taken) return fail(std::move(taken).error());
  return true;
}

// Copies the text in `column` of the current row, read whole, into `out`; not text of UTF-8
// is a store failure.
StoreResult<void> copy_text(const sql::Statement& row, int column, std::string& out);

// The text in `column` of the current row through a cap of `max_chars` characters; over the
// cap, or not text of UTF-8, is a store failure.
StoreResult<std::string_view> read_stored_text(const sql::Statement& row, int column, std::size_t max_chars);

// A record kept as JSON text, decoded; the format failure when the text does not read as a T.
template <class T>
StoreResult<T> decode_stored(std::string_view text) {
  auto record = json::from_json_text<T>(text);
  if (!record) return fail(json::format_failure(record.error()));
  return std::move(*record);
}

// The same, then the record's own check (a Result<void, std::string> of the text for the
// cashier): a record that fails it is that text.
template <class T, class Check>
StoreResult<T> decode_stored(std::string_view text, Check&& check) {
  auto record = decode_stored<T>(text);
  if (!record) return record;
  if (auto checked = check(std::as_const(*record)); !checked) return fail(SignInError::message(checked.error()));
  return record;
}

// The record in `column` of the current row: read through its cap, decoded and checked.
template <class T, class... Check>
StoreResult<T> read_stored(const sql::Statement& row, int column, std::size_t max_chars, Check&&... check) {
  const auto text = read_stored_text(row, column, max_chars);
  if (!text) return fail(text.error());
  return decode_stored<T>(*text, std::forward<Check>(check)...);
}

}  // namespace brovik
