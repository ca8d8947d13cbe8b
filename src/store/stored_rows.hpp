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

template <class T>
StoreResult<T> checked_record(T&& record) {
  return std::move(record);
}

// The record's own check (a Result<void, std::string> of the text for the cashier): a record
// that fails it is that text.
template <class T, class Check>
StoreResult<T> checked_record(T&& record, Check&& check) {
  if (auto checked = check(std::as_const(record)); !checked) return fail(SignInError::message(checked.error()));
  return std::move(record);
}

// A record kept as JSON text, decoded; the format failure when the text does not read as a T.
// The same, then the record's own check, when one is given.
template <class T, class... Check>
StoreResult<T> decode_stored(std::string_view text, Check&&... check) {
  auto record = json::from_json_text<T>(text);
  if (!record) return fail(json::format_failure(record.error()));
  return checked_record(std::move(*record), std::forward<Check>(check)...);
}

// The text in `column` of the current row, for a reader that checks its UTF-8 and refuses its
// NUL on the way (the byte reader): refused here by its type, and measured against the cap by
// its bytes alone when it has no more bytes than the cap allows characters. A longer text is
// measured whole as read_stored_text measures it.
StoreResult<std::string_view> stored_json_text(const sql::Statement& row, int column, std::size_t max_chars);

// What the cap's check says of a text that the byte reader refused: the store's failure when it
// holds a NUL or is not UTF-8, none when the refusal is the text's JSON.
std::optional<SignInError> refused_as_text(std::string_view text);

// The record in `column` of the current row, read into `out` (made by the caller, and to be
// dropped after a failure): read through its cap, decoded and checked. The byte reader decodes
// it in the same pass that checks its UTF-8 and NUL, which a text the store wrote always
// passes; only a text it refuses is looked at again, so that a tampered text is the store's
// failure and a text that is no such record the format failure, as they always were.
template <class T, class... Check>
StoreResult<void> read_stored_into(const sql::Statement& row, int column, std::size_t max_chars, T& out,
                                   Check&&... check) {
  const auto text = stored_json_text(row, column, max_chars);
  if (!text) return fail(text.error());
  if (auto read = json::read_json_input<json::JsonByteReader>(*text, out); !read) {
    if (auto refused = refused_as_text(*text)) return fail(std::move(*refused));
    return fail(json::format_failure(read.error()));
  }
  if constexpr (sizeof...(Check) > 0) {
    if (auto checked = (check(std::as_const(out)), ...); !checked) return fail(SignInError::message(checked.error()));
  }
  return {};
}

// The same, as a value.
template <class T, class... Check>
StoreResult<T> read_stored(const sql::Statement& row, int column, std::size_t max_chars, Check&&... check) {
  T record{};
  if (auto read = read_stored_into(row, column, max_chars, record, std::forward<Check>(check)...); !read)
    return fail(std::move(read).error());
  return record;
}

}  // namespace brovik
