#pragma once
// A thin owning layer over SQLite's prepared-statement interface, shared by the local store
// and the register journal. SQL texts are constants; values are always bound as positional
// parameters, never spliced into the text. Every failure is an SqlError value, which the
// calling operation turns into its own text.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "base/result.hpp"

namespace brovik::sql {

struct SqlError {
  int code = SQLITE_ERROR;  // SQLite's result code, for a debugger; no user ever sees it
};

template <class T>
using SqlResult = Result<T, SqlError>;

class Connection {
 public:
  Connection() = default;
  explicit Connection(sqlite3* db) : db_(db) {}
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  Connection(Connection&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}
  Connection& operator=(Connection&& other) noexcept {
    if (this != &other) {
      close();
      db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
  }
  ~Connection() { close(); }

  sqlite3* get() const { return db_; }
  bool in_transaction() const { return db_ != nullptr && sqlite3_get_autocommit(db_) == 0; }

 private:
  void close() {
    if (db_ != nullptr) sqlite3_close_v2(db_);
    db_ = nullptr;
  }
  sqlite3* db_ = nullptr;
};

class Statement {
 public:
  Statement() = default;
  explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement(Statement&& other) noexcept : stmt_(std::exchange(other.stmt_, nullptr)) {}
  Statement& operator=(Statement&& other) noexcept {
    if (this != &other) {
      sqlite3_finalize(stmt_);
      stmt_ = std::exchange(other.stmt_, nullptr);
    }
    return *this;
  }
  ~Statement() { sqlite3_finalize(stmt_); }

  sqlite3_stmt* get() const { return stmt_; }

  SqlResult<void> bind(int index, std::int64_t value);
  SqlResult<void> bind(int index, std::string_view text);
  // The text is not copied: it must stay as it is until the parameter is bound again or the
  // statement is finalized.
  SqlResult<void> bind_in_place(int index, std::string_view text);
  // Back to the start with the same bindings, for the next run of the same statement.
  void reset() { sqlite3_reset(stmt_); }

  // Column readers of the current row. A text column must hold text of valid UTF-8 and an
  // integer column an integer; anything else (NULL included) is none.
  std::optional<std::string_view> text(int column) const;
  // A text of at most `max_chars` characters of valid UTF-8 without NUL; SQLITE_TOOBIG when
  // longer, SQLITE_MISMATCH when not such a text. The bytes are measured before the text is
  // looked at: SQLite's length() stops at a NUL, but more than four bytes a character is over
  // the cap whatever the bytes are, and is refused without a byte of it being read.
  Result<std::string_view, int> capped_text(int column, std::size_t max_chars) const;
  std::optional<std::int64_t> integer(int column) const;
  bool is_null(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

using SqlValue = std::variant<std::int64_t, std::string_view>;

// What SQLite's length() gives for a text of valid UTF-8 without NUL: its characters, so
// the bytes that do not continue a character. The store's read caps count this.
inline std::size_t text_length(std::string_view text) {
  std::size_t n = 0;
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// Opens (creating when missing) a connection for one thread: read-write, URI names, no
// mutex of SQLite's own, no link in place of the file, and foreign keys enforced.
SqlResult<Connection> open_sqlite_connection(const std::filesystem::path& path);

// Exactly one statement: empty texts and texts with more after the first statement (other
// than white space and comments) are refused.
SqlResult<Statement> prepare_statement(Connection& db, std::string_view sql);

// Runs a prepared and bound statement to its end; one that yields a row fails. Returns the
// number of rows changed.
SqlResult<std::int64_t> step_execute(Connection& db, Statement& stmt);

// The next row (true), or the end of the rows (false; the statement is then reset).
SqlResult<bool> next_row(Statement& stmt);

// The one integer a statement without parameters answers, as SELECT COUNT(*) does.
SqlResult<std::int64_t> query_integer(Connection& db, std::string_view sql);

// Binds ?1, ?2, ... in order, from the first of `values`.
SqlResult<void> bind_values(Statement& stmt, std::initializer_list<SqlValue> values);

// Prepare, bind ?1, ?2, ... in order (as many values as the statement has parameters), run
// to the end, finalize.
SqlResult<std::int64_t> execute_with_params(Connection& db, std::string_view sql,
                                            std::initializer_list<SqlValue> values);
SqlResult<std::int64_t> execute_with_text_param(Connection& db, std::string_view sql, std::string_view text);

// What a batch does with the rows a statement yields: a schema yields none, and a row means
// the text is not what it should be; a pragma that sets something answers with what it set.
enum class BatchRows { Refused, Dropped };

// Statements without parameters, one after the other (a schema, a set-up of pragmas).
SqlResult<void> execute_batch(Connection& db, std::string_view sql, BatchRows rows = BatchRows::Refused);

// COMMIT; when the connection is still inside the transaction afterwards, ROLLBACK (its own
// outcome ignored). Returns the commit's failure.
SqlResult<void> finish_transaction(Connection& db);

// A transaction that is rolled back unless it was committed.
class Transaction {
 public:
  enum class Mode { Deferred, Immediate };
  static SqlResult<Transaction> begin(Connection& db, Mode mode = Mode::Deferred);

  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  Transaction(Transaction&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}
  Transaction& operator=(Transaction&&) = delete;
  ~Transaction();

  SqlResult<void> commit();

 private:
  explicit Transaction(Connection& db) : db_(&db) {}
  Connection* db_;
};

}  // namespace brovik::sql
