#include "store/local_store.hpp"

#include <string>
#include <vector>

#include "base/limits.hpp"
#include "model/json/json.hpp"
#include "platform/data_folder.hpp"
#include "platform/file_lock.hpp"
#include "store/stored_rows.hpp"
#include "store/texts.hpp"

namespace brovik {

namespace {

constexpr std::string_view kDatabaseFile = "retail.sqlite";

// Every table of the store, created when missing; existing tables are left as they are.
// Statements are separated by a line break and 13 spaces, continued lines indented by 17.
constexpr std::string_view kSchema =
    "CREATE TABLE IF NOT EXISTS catalog (product_id INTEGER PRIMARY KEY, payload TEXT NOT NULL);\n"
    "             CREATE TABLE IF NOT EXISTS drafts (store_id INTEGER PRIMARY KEY, payload TEXT NOT NULL);\n"
    "             CREATE TABLE IF NOT EXISTS metadata (key TEXT PRIMARY KEY, value TEXT NOT NULL);\n"
    "             CREATE TABLE IF NOT EXISTS customers (id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "                 name TEXT NOT NULL, phone TEXT NOT NULL, email TEXT NOT NULL);\n"
    "             CREATE TABLE IF NOT EXISTS stock_snapshots (\n"
    "                 store_id INTEGER NOT NULL, product_id INTEGER NOT NULL, payload TEXT NOT NULL,\n"
    "                 PRIMARY KEY(store_id,product_id));\n"
    "             CREATE TABLE IF NOT EXISTS sales (\n"
    "                 number TEXT PRIMARY KEY, operation_id TEXT NOT NULL UNIQUE, warehouse_id INTEGER NOT NULL, "
    "total_minor INTEGER NOT NULL,\n"
    "                 payload TEXT NOT NULL, created_at INTEGER NOT NULL, remote_id INTEGER);\n"
    "             CREATE TABLE IF NOT EXISTS sale_outbox (\n"
    "                 sale_number TEXT PRIMARY KEY REFERENCES sales(number), attempts INTEGER NOT NULL,\n"
    "                 next_attempt INTEGER NOT NULL);\n"
    "             CREATE TABLE IF NOT EXISTS checkouts (operation_id TEXT PRIMARY KEY,\n"
    "                 warehouse_id INTEGER NOT NULL,phase TEXT NOT NULL,payload TEXT NOT NULL);\n"
    "             CREATE INDEX IF NOT EXISTS idx_checkouts_active ON checkouts(operation_id)\n"
    "                 WHERE phase NOT IN ('Complete','Canceled');\n"
    "             PRAGMA user_version=4;";
static_assert(kSchema.size() == 1497);

constexpr std::string_view kScopeKey = "scope";

std::string scope_text(std::uint64_t client_id, std::uint64_t user_id) {
  return json::to_json(std::vector<std::uint64_t>{client_id, user_id}).value();
}

// The batch always writes (at least the version), and a deferred transaction that has read
// the schema cannot wait for the write lock: SQLite refuses the upgrade at once rather than
// risk a deadlock. Taking the lock first lets the open wait out a writer on another thread.
sql::SqlResult<void> apply_schema(sql::Connection& db) {
  auto tx = sql::Transaction::begin(db, sql::Transaction::Mode::Immediate);
  if (!tx) return fail(tx.error());
  if (auto done = sql::execute_batch(db, kSchema); !done) return fail(done.error());
  return tx->commit();
}

}  // namespace

StoreResult<LocalStore> open_store(std::uint64_t client_id, std::uint64_t user_id) {
  const auto base = platform::local_app_data_folder();
  if (!base) return fail(SignInError::message(text::app_data_folder_not_found));
  // Ids are bound as signed 64-bit values: anything beyond would name another row.
  if (!valid_id(client_id) || !valid_id(user_id)) return fail(SignInError::session_invalid());

  const std::string account = std::to_string(client_id) + "-" + std::to_string(user_id);
  const auto folder = platform::create_private_folders(*base, {platform::kAppDataFolder, account});
  if (!folder) return fail(SignInError::message(text::data_folder_not_created));

  // A log left by a program that ended without a checkpoint holds writes not yet in the file.
  const bool log_left = platform::path_exists(*folder / (std::string(kDatabaseFile) + "-wal"));
  // Created here for the user alone, so that SQLite's log and shared memory beside it are too.
  const auto db_path = *folder / kDatabaseFile;
  if (!platform::ensure_private_file(db_path)) return fail(store_failure({SQLITE_CANTOPEN}));
  auto db = sql::open_sqlite_connection(db_path);
  if (!db) return fail(store_failure(db.error()));
  if (const int rc = sqlite3_busy_timeout(db->get(), 3000); rc != SQLITE_OK) return fail(store_failure({rc}));

  // The version is read before anything can write: a newer file is never changed, not even
  // by the switch of its journal mode, nor by the checkpoint that closing the last connection
  // would run over a write-ahead log that a newer program left behind.
  if (log_left) {
    const int rc = sqlite3_db_config(db->get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (rc != SQLITE_OK) return fail(store_failure({rc}));
  }
  // The version as SQLite keeps it: a signed 32-bit number in the file's header.
  const auto version = sql::query_integer(*db, "PRAGMA user_version");
  if (!version) return fail(store_failure(version.error()));
  if (*version < 0) return fail(store_failure({SQLITE_CORRUPT}));
  if (*version > kStoreSchemaVersion) return fail(SignInError::message(text::store_from_newer_version));
  if (const int rc = sqlite3_db_config(db->get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr); rc != SQLITE_OK)
    return fail(store_failure({rc}));

  // journal_mode answers with a row, the mode it set.
  if (auto done = sql::execute_batch(*db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", sql::BatchRows::Dropped);
      !done)
    return fail(store_failure(done.error()));
  if (auto applied = apply_schema(*db); !applied) return fail(store_failure(applied.error()));

  const std::string scope = scope_text(client_id, user_id);
  auto inserted = sql::execute_with_text_param(*db, "INSERT OR IGNORE INTO metadata(key,value) VALUES ('scope',?1)", scope);
  if (!inserted) return fail(store_failure(inserted.error()));
  auto read_back = prepare_bound(*db, "SELECT value FROM metadata WHERE key='scope'");
  if (!read_back) return fail(read_back.error());
  std::string stored;
  const auto found = first_row(*read_back, [&](const sql::Statement& row) { return copy_text(row, 0, stored); });
  if (!found) return fail(found.error());
  if (!*found) return fail(store_failure({SQLITE_NOTFOUND}));
  if (stored != scope) return fail(SignInError::session_invalid());
  return LocalStore(std::move(*db), StoredScope{client_id, user_id});
}

SignInError store_failure() { return SignInError::message(text::store_failure); }

SignInError store_failure(const sql::SqlError& error) {
  return store_failure().with_cause(FailureCause::sqlite(error.code));
}

StoreResult<std::optional<std::string>> load_metadata_value(LocalStore& store, std::string_view key) {
  auto stmt = prepare_bound(store.connection(), "SELECT value FROM metadata WHERE key=?1", {key});
  if (!stmt) return fail(stmt.error());
  std::optional<std::string> value;
  auto found = first_row(*stmt, [&](const sql::Statement& row) -> StoreResult<void> {
    auto text = read_stored_text(row, 0, kMaxSettingBytes);
    if (!text) return fail(text.error());
    value.emplace(*text);
    return {};
  });
  if (!found) return fail(std::move(found).error());
  return value;
}

StoreResult<std::optional<StoredScope>> read_stored_scope(LocalStore& store) {
  auto value = load_metadata_value(store, kScopeKey);
  if (!value) return fail(std::move(value).error());
  if (!*value) return std::optional<StoredScope>();
  const auto ids = decode_stored<std::optional<std::vector<std::uint64_t>>>(**value);
  if (!ids) return fail(ids.error());
  if (!*ids) return std::optional<StoredScope>();
  if ((*ids)->size() != 2) return fail(SignInError::unsupported_format());
  return std::optional<StoredScope>(StoredScope{(**ids)[0], (**ids)[1]});
}

}  // namespace brovik
