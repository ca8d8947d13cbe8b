/*
 * Wraps SQLite's C interface in result-returning calls. prepare_first is the only place that calls
 * sqlite3_prepare_v2. prepare_statement uses it to require exactly one statement per text, and
 * execute_batch uses it to walk a text statement by statement. execute_with_params checks that the
 * number of values matches the number of parameters, binds them by position and runs the statement
 * through step_execute. Column readers check the type and UTF-8 before returning views that last
 * only until the statement steps, resets or is finalized. Transactions open with a plain BEGIN and
 * end by commit or by rollback in the destructor.
 */
#include "store/sqlite.hpp"

#include <limits>

#include "model/json/reader.hpp"

namespace brovik::sql {

namespace {

// SQLite takes lengths as int, so sizes above INT_MAX are refused as SQLITE_TOOBIG before the
// narrowing cast.
bool fits_int(std::size_t n) { return n <= static_cast<std::size_t>(std::numeric_limits<int>::max()); }

// Prepares the first statement of `sql` and hands back what follows it.
SqlResult<Statement> prepare_first(Connection& db, std::string_view sql, std::string_view& rest) {
  if (!fits_int(sql.size())) return fail(SqlError{SQLITE_TOOBIG});
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  // Passing the byte count lets `sql` be a view with no terminator.
  const int rc = sqlite3_prepare_v2(db.get(), sql.data(), static_cast<int>(sql.size()), &raw, &tail);
  // The raw handle is wrapped before rc is checked, so a handle left behind on error is still
  // finalized. A text holding only white space and comments yields SQLITE_OK with a null handle,
  // and callers test for that through get().
  Statement stmt(raw);
  if (rc != SQLITE_OK) return fail(SqlError{rc});
  // `tail` points into `sql`; for "SELECT 1; -- x" the rest is " -- x".
  rest = tail != nullptr ? sql.substr(static_cast<std::size_t>(tail - sql.data())) : std::string_view();
  return stmt;
}

// True when `sql` holds no statement at all: only white space and comments.
SqlResult<bool> holds_no_statement(Connection& db, std::string_view sql) {
  std::string_view rest;
  auto stmt = prepare_first(db, sql, rest);
  if (!stmt) return fail(stmt.error());
  // A null handle here means the remaining text held no statement.
  return stmt->get() == nullptr;
}

SqlResult<void> exec_plain(Connection& db, std::string_view sql) {
  auto r = execute_with_params(db, sql, {});
  if (!r) return fail(r.error());
  return {};
}

}  // namespace

SqlResult<void> Statement::bind(int index, std::int64_t value) {
  const int rc = sqlite3_bind_int64(stmt_, index, value);
  if (rc != SQLITE_OK) return fail(SqlError{rc});
  return {};
}

SqlResult<void> Statement::bind(int index, std::string_view text) {
  if (!fits_int(text.size())) return fail(SqlError{SQLITE_TOOBIG});
  // A view may have no terminator; SQLite copies the bytes.
  const int rc = sqlite3_bind_text(stmt_, index, text.empty() ? "" : text.data(), static_cast<int>(text.size()),
                                   SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) return fail(SqlError{rc});
  return {};
}

SqlResult<void> Statement::bind_in_place(int index, std::string_view text) {
  if (!fits_int(text.size())) return fail(SqlError{SQLITE_TOOBIG});
  const int rc =
      sqlite3_bind_text(stmt_, index, text.empty() ? "" : text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  if (rc != SQLITE_OK) return fail(SqlError{rc});
  return {};
}

std::optional<std::string_view> Statement::text(int column) const {
  // The stored type is checked before reading, so NULL, integer, real and blob values all read as
  // none.
  if (sqlite3_column_type(stmt_, column) != SQLITE_TEXT) return std::nullopt;
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  if (p == nullptr) return std::nullopt;  // out of memory
  const std::string_view s(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
  // Invalid UTF-8 is reported exactly like a wrong type: as none.
  if (!json::valid_utf8(s)) return std::nullopt;
  return s;
}

Result<std::string_view, int> Statement::capped_text(int column, std::size_t max_chars) const {
  // A UTF-8 character is at most four bytes, so max_chars 10 refuses any value over 40 bytes
  // before reading a byte of it.
  constexpr std::size_t kMaxCharBytes = 4;
  if (sqlite3_column_type(stmt_, column) != SQLITE_TEXT) return fail(SQLITE_MISMATCH);
  // Measured in the order SQLite documents, bytes and then the text, so that no converted copy
  // is made in between.
  const auto bytes = static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column));
  if (bytes > kMaxCharBytes * max_chars) return fail(SQLITE_TOOBIG);
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  if (p == nullptr) return fail(SQLITE_NOMEM);
  const std::string_view s(p, bytes);
  // A NUL is refused because text_length would count it as a character, while SQLite's length()
  // stops there.
  if (s.find('\0') != std::string_view::npos || !json::valid_utf8(s)) return fail(SQLITE_MISMATCH);
  // text_length counts bytes that are not continuation bytes: "é" is two bytes but counts as one.
  if (text_length(s) > max_chars) return fail(SQLITE_TOOBIG);
  return s;
}

std::optional<std::int64_t> Statement::integer(int column) const {
  if (sqlite3_column_type(stmt_, column) != SQLITE_INTEGER) return std::nullopt;
  return sqlite3_column_int64(stmt_, column);
}

SqlResult<Connection> open_sqlite_connection(const std::filesystem::path& path) {
  sqlite3* raw = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX |
                    SQLITE_OPEN_NOFOLLOW;
  // The connection is wrapped before rc is checked, since sqlite3_open_v2 can return a handle even
  // when opening fails, and that handle must still be closed.
  const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  Connection db(raw);
  if (rc != SQLITE_OK) return fail(SqlError{rc});
  // The engine may be built with foreign keys off by default; the schema relies on them. The
  // pragma does nothing inside a transaction, and a fresh connection is outside one.
  if (auto on = exec_plain(db, "PRAGMA foreign_keys=ON"); !on) return fail(on.error());
  auto check = prepare_statement(db, "PRAGMA foreign_keys");
  if (!check) return fail(check.error());
  auto row = next_row(*check);
  if (!row) return fail(row.error());
  if (!*row || check->integer(0) != 1) return fail(SqlError{SQLITE_MISUSE});  // built without them
  return db;
}

SqlResult<Statement> prepare_statement(Connection& db, std::string_view sql) {
  std::string_view rest;
  auto stmt = prepare_first(db, sql, rest);
  if (!stmt) return fail(stmt.error());
  // A null handle means the text held no statement, which is refused as misuse.
  if (stmt->get() == nullptr) return fail(SqlError{SQLITE_MISUSE});
  auto nothing_after = holds_no_statement(db, rest);
  if (!nothing_after) return fail(nothing_after.error());
  // A second statement is refused; otherwise it would silently never run.
  if (!*nothing_after) return fail(SqlError{SQLITE_MISUSE});
  return stmt;
}

SqlResult<std::int64_t> step_execute(Connection& db, Statement& stmt) {
  const int rc = sqlite3_step(stmt.get());
  if (rc == SQLITE_ROW) {
    // Resetting releases the statement from its active state before the failure is returned.
    stmt.reset();
    return fail(SqlError{SQLITE_MISUSE});
  }
  if (rc != SQLITE_DONE) {
    stmt.reset();
    return fail(SqlError{rc});
  }
  // sqlite3_changes64 reports the connection's last completed INSERT, UPDATE or DELETE, so the
  // count only means something for those.
  return static_cast<std::int64_t>(sqlite3_changes64(db.get()));
}

SqlResult<bool> next_row(Statement& stmt) {
  const int rc = sqlite3_step(stmt.get());
  if (rc == SQLITE_ROW) return true;
  // Reset on both end and error, so the statement can run again and gives up what it holds.
  stmt.reset();
  if (rc != SQLITE_DONE) return fail(SqlError{rc});
  return false;
}

SqlResult<std::int64_t> query_integer(Connection& db, std::string_view sql) {
  auto stmt = prepare_statement(db, sql);
  if (!stmt) return fail(stmt.error());
  auto row = next_row(*stmt);
  if (!row) return fail(row.error());
  const auto count = *row ? stmt->integer(0) : std::nullopt;
  // A missing row, or a first column that is not an integer (NULL included), fails with SqlError's
  // default code.
  if (!count) return fail(SqlError{});
  return *count;
}

SqlResult<void> bind_values(Statement& stmt, std::initializer_list<SqlValue> values) {
  int index = 1;
  for (const SqlValue& v : values) {
    // The active alternative picks the overload; a text is bound with bind, so SQLite copies it.
    auto bound = std::visit([&](auto x) { return stmt.bind(index, x); }, v);
    if (!bound) return fail(bound.error());
    ++index;
  }
  return {};
}

SqlResult<std::int64_t> execute_with_params(Connection& db, std::string_view sql,
                                            std::initializer_list<SqlValue> values) {
  auto stmt = prepare_statement(db, sql);
  if (!stmt) return fail(stmt.error());
  // Without this check, a missing value would leave its parameter NULL without any error.
  if (static_cast<std::size_t>(sqlite3_bind_parameter_count(stmt->get())) != values.size())
    return fail(SqlError{SQLITE_RANGE});
  if (auto bound = bind_values(*stmt, values); !bound) return fail(bound.error());
  return step_execute(db, *stmt);
}

SqlResult<std::int64_t> execute_with_text_param(Connection& db, std::string_view sql, std::string_view text) {
  return execute_with_params(db, sql, {SqlValue(text)});
}

SqlResult<void> execute_batch(Connection& db, std::string_view sql, BatchRows rows) {
  while (true) {
    std::string_view rest;
    auto stmt = prepare_first(db, sql, rest);
    if (!stmt) return fail(stmt.error());
    if (stmt->get() == nullptr) return {};  // only white space and comments were left
    if (sqlite3_bind_parameter_count(stmt->get()) != 0) return fail(SqlError{SQLITE_RANGE});
    // With Refused, step_execute fails on the first row. With Dropped, rows are stepped through
    // and thrown away.
    if (rows == BatchRows::Refused) {
      if (auto done = step_execute(db, *stmt); !done) return fail(done.error());
    } else {
      for (;;) {
        auto row = next_row(*stmt);
        if (!row) return fail(row.error());
        if (!*row) break;
      }
    }
    // The loop ends only when prepare_first finds no further statement or a step fails.
    sql = rest;
  }
}

SqlResult<void> finish_transaction(Connection& db) {
  auto committed = exec_plain(db, "COMMIT");
  // A failed COMMIT can leave the transaction open, for example when busy; the rollback closes it,
  // and its own outcome is ignored.
  if (!committed && db.in_transaction()) (void)exec_plain(db, "ROLLBACK");
  return committed;
}

SqlResult<Transaction> Transaction::begin(Connection& db, Mode mode) {
  // IMMEDIATE takes the write lock at BEGIN. DEFERRED waits until the first write.
  auto begun = exec_plain(db, mode == Mode::Immediate ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED");
  if (!begun) return fail(begun.error());
  return Transaction(db);
}

Transaction::~Transaction() {
  // db_ is null after commit or after a move, so only a transaction that was never committed is
  // rolled back here.
  if (db_ != nullptr && db_->in_transaction()) (void)exec_plain(*db_, "ROLLBACK");
}

SqlResult<void> Transaction::commit() {
  // db_ is cleared first, so a second commit fails as misuse and the destructor never acts on a
  // committed or failed transaction.
  Connection* db = std::exchange(db_, nullptr);
  if (db == nullptr) return fail(SqlError{SQLITE_MISUSE});
  return finish_transaction(*db);
}

}  // namespace brovik::sql
