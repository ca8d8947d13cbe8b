#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "base/texts.hpp"
#include "store/local_store.hpp"
#include "store/settings.hpp"
#include "store/texts.hpp"
#include "store_fixture.hpp"

namespace brovik {
namespace {

using testing::RawDb;
namespace fs = std::filesystem;

class LocalStoreTest : public testing::StoreTest {};

std::string file_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(LocalStoreTest, FreshStoreHasExactlyTheSchemaVersionAndScope) {
  { auto store = open(); }
  ASSERT_TRUE(fs::exists(db_path()));
  RawDb db(db_path());
  // What sqlite_master keeps of each statement: without "IF NOT EXISTS" and the semicolon.
  const std::vector<std::string> expected = {
      "CREATE TABLE catalog (product_id INTEGER PRIMARY KEY, payload TEXT NOT NULL)",
      "CREATE TABLE drafts (store_id INTEGER PRIMARY KEY, payload TEXT NOT NULL)",
      "CREATE TABLE metadata (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
      "CREATE TABLE customers (id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
      "                 name TEXT NOT NULL, phone TEXT NOT NULL, email TEXT NOT NULL)",
      "CREATE TABLE stock_snapshots (\n"
      "                 store_id INTEGER NOT NULL, product_id INTEGER NOT NULL, payload TEXT NOT NULL,\n"
      "                 PRIMARY KEY(store_id,product_id))",
      "CREATE TABLE sales (\n"
      "                 number TEXT PRIMARY KEY, operation_id TEXT NOT NULL UNIQUE, warehouse_id INTEGER NOT NULL, "
      "total_minor INTEGER NOT NULL,\n"
      "                 payload TEXT NOT NULL, created_at INTEGER NOT NULL, remote_id INTEGER)",
      "CREATE TABLE sale_outbox (\n"
      "                 sale_number TEXT PRIMARY KEY REFERENCES sales(number), attempts INTEGER NOT NULL,\n"
      "                 next_attempt INTEGER NOT NULL)",
      "CREATE TABLE checkouts (operation_id TEXT PRIMARY KEY,\n"
      "                 warehouse_id INTEGER NOT NULL,phase TEXT NOT NULL,payload TEXT NOT NULL)",
      "CREATE INDEX idx_checkouts_active ON checkouts(operation_id)\n"
      "                 WHERE phase NOT IN ('Complete','Canceled')",
  };
  std::vector<std::string> got;
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db.get(),
                               "SELECT sql FROM sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite%' "
                               "ORDER BY rowid",
                               -1, &stmt, nullptr),
            SQLITE_OK);
  while (sqlite3_step(stmt) == SQLITE_ROW) got.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
  sqlite3_finalize(stmt);
  EXPECT_EQ(got, expected);
  EXPECT_EQ(db.integer("PRAGMA user_version"), 4);
  EXPECT_EQ(db.text("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(db.text("SELECT value FROM metadata WHERE key='scope'"), "[15,204]");
  EXPECT_EQ(db.integer("SELECT COUNT(*) FROM metadata"), 1);
}

TEST_F(LocalStoreTest, ReopeningKeepsTheScopeRowAndEnforcesForeignKeys) {
  { auto first = open(); }
  auto again = open_store(15, 204);
  ASSERT_TRUE(again.has_value());
  RawDb db(db_path());
  EXPECT_EQ(db.text("SELECT value FROM metadata WHERE key='scope'"), "[15,204]");
  EXPECT_EQ(db.integer("SELECT COUNT(*) FROM metadata"), 1);
  // The store's own connection refuses an outbox row without its sale.
  EXPECT_FALSE(sql::execute_with_params(again->connection(),
                                        "INSERT INTO sale_outbox(sale_number,attempts,next_attempt) VALUES(?1,0,0)",
                                        {sql::SqlValue(std::string_view("7-1"))})
                   .has_value());
}

TEST_F(LocalStoreTest, OlderFileGetsTheMissingTablesAndKeepsItsOwn) {
  {
    RawDb db(db_path());
    db.exec("CREATE TABLE catalog (product_id INTEGER PRIMARY KEY, payload TEXT NOT NULL, extra TEXT);"
            "INSERT INTO catalog VALUES (5, '{}', 'kept');");
  }
  ASSERT_TRUE(open_store(15, 204).has_value());
  RawDb db(db_path());
  EXPECT_EQ(db.text("SELECT extra FROM catalog WHERE product_id=5"), "kept");
  EXPECT_EQ(db.integer("SELECT COUNT(*) FROM sqlite_master WHERE name IN ('customers','checkouts')"), 2);
  EXPECT_EQ(db.integer("PRAGMA user_version"), 4);
}

TEST_F(LocalStoreTest, NewerFileIsRefusedAndLeftByteForByte) {
  for (const std::string_view journal : {"DELETE", "WAL"}) {
    SCOPED_TRACE(journal);
    fs::remove_all(account_folder(15, 204));
    {
      RawDb db(db_path());
      db.exec("PRAGMA journal_mode=" + std::string(journal) + ";CREATE TABLE future (x);PRAGMA user_version=5;");
    }
    const std::string before = file_bytes(db_path());
    const auto opened = open_store(15, 204);
    ASSERT_FALSE(opened.has_value());
    EXPECT_EQ(opened.error(), SignInError::message(text::store_from_newer_version));
    EXPECT_EQ(file_bytes(db_path()), before);
    EXPECT_FALSE(fs::exists(db_path().string() + "-wal"));
    EXPECT_FALSE(fs::exists(db_path().string() + "-shm"));
  }
}

TEST_F(LocalStoreTest, NewerFileWithAnUnfinishedLogIsLeftByteForByte) {
  // A newer program that ended without checkpointing leaves its last writes in the -wal file.
  {
    std::filesystem::create_directories(db_path().parent_path());
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(db_path().c_str(), &raw), SQLITE_OK);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    ASSERT_EQ(sqlite3_exec(raw,
                           "PRAGMA journal_mode=WAL;PRAGMA wal_autocheckpoint=0;"
                           "CREATE TABLE future (x);INSERT INTO future VALUES (1);PRAGMA user_version=5;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
  }
  const std::string wal = db_path().string() + "-wal";
  ASSERT_TRUE(fs::exists(wal));
  const std::string before = file_bytes(db_path());
  const std::string log_before = file_bytes(wal);
  ASSERT_FALSE(log_before.empty());
  const auto opened = open_store(15, 204);
  ASSERT_FALSE(opened.has_value());
  EXPECT_EQ(opened.error(), SignInError::message(text::store_from_newer_version));
  EXPECT_EQ(file_bytes(db_path()), before);
  EXPECT_EQ(file_bytes(wal), log_before);
}

TEST_F(LocalStoreTest, NegativeVersionIsAStoreFailure) {
  { RawDb(db_path()).exec("PRAGMA user_version=-1;"); }
  const auto opened = open_store(15, 204);
  ASSERT_FALSE(opened.has_value());
  EXPECT_EQ(opened.error(), store_failure());
}

TEST_F(LocalStoreTest, FileOfAnotherAccountIsRefusedAfterItsSchemaIsApplied) {
  for (const std::string_view scope : {"[16,204]", "[15, 204]"}) {
    SCOPED_TRACE(scope);
    fs::remove_all(account_folder(15, 204));
    {
      RawDb db(db_path());
      db.exec("CREATE TABLE metadata (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
              "INSERT INTO metadata VALUES ('scope','" + std::string(scope) + "');");
    }
    const auto opened = open_store(15, 204);
    ASSERT_FALSE(opened.has_value());
    EXPECT_EQ(opened.error(), SignInError::session_invalid());
    RawDb db(db_path());
    EXPECT_EQ(db.text("SELECT value FROM metadata WHERE key='scope'"), std::string(scope));
    EXPECT_EQ(db.integer("PRAGMA user_version"), 4);
  }
}

TEST_F(LocalStoreTest, IdsOutsideTheSignedRangeCreateNothing) {
  const std::pair<std::uint64_t, std::uint64_t> cases[] = {
      {0, 204}, {15, 0}, {9'223'372'036'854'775'808ULL, 204}, {15, UINT64_MAX}};
  for (const auto& [client, user] : cases) {
    SCOPED_TRACE(std::to_string(client) + "-" + std::to_string(user));
    const auto opened = open_store(client, user);
    ASSERT_FALSE(opened.has_value());
    EXPECT_EQ(opened.error(), SignInError::session_invalid());
    EXPECT_FALSE(fs::exists(tmp_.path() / "Brovik.retail"));
  }
  EXPECT_TRUE(open_store(9'223'372'036'854'775'807ULL, 1).has_value());
}

TEST_F(LocalStoreTest, FolderFailures) {
  {
    SCOPED_TRACE("no data folder");
    testing::ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
    testing::ScopedEnv home("HOME", std::nullopt);
    const auto opened = open_store(15, 204);
    ASSERT_FALSE(opened.has_value());
    EXPECT_EQ(opened.error(), SignInError::message(text::app_data_folder_not_found));
  }
  {
    SCOPED_TRACE("link in place of the account folder");
    fs::create_directories(tmp_.path() / "Brovik.retail");
    fs::create_directory(tmp_.path() / "elsewhere");
    fs::create_directory_symlink(tmp_.path() / "elsewhere", account_folder(15, 204));
    const auto opened = open_store(15, 204);
    ASSERT_FALSE(opened.has_value());
    EXPECT_EQ(opened.error(), SignInError::message(text::data_folder_not_created));
    EXPECT_TRUE(fs::is_empty(tmp_.path() / "elsewhere"));
  }
  {
    SCOPED_TRACE("link in place of the database file");
    fs::create_directories(account_folder(16, 204));
    RawDb(tmp_.path() / "elsewhere" / "other.sqlite").exec("CREATE TABLE t(x);");
    fs::create_symlink(tmp_.path() / "elsewhere" / "other.sqlite", db_path(16, 204));
    const auto opened = open_store(16, 204);
    ASSERT_FALSE(opened.has_value());
    EXPECT_EQ(opened.error(), store_failure());
  }
}

// The folder's rights protect the store only where the program made the folder; the files
// themselves are the user's alone, the log and shared memory SQLite keeps beside them too.
TEST_F(LocalStoreTest, TheStoresFilesAreTheUsersAlone) {
  const testing::ScopedUmask umask(022);
  using testing::file_mode;
  const fs::path wal = db_path().string() + "-wal";
  const fs::path shm = db_path().string() + "-shm";
  {
    auto store = open();
    ASSERT_TRUE(write_catalog_updated(store, "1767000000"));
    EXPECT_EQ(file_mode(db_path()), 0600u);
    EXPECT_EQ(file_mode(wal), 0600u);
    EXPECT_EQ(file_mode(shm), 0600u);
  }
  // A store an earlier program left readable by others is made private at its next open.
  ASSERT_EQ(::chmod(db_path().c_str(), 0644), 0);
  {
    auto store = open();
    EXPECT_EQ(file_mode(db_path()), 0600u);
    ASSERT_TRUE(write_catalog_updated(store, "1767000001"));
    EXPECT_EQ(file_mode(wal), 0600u);
    EXPECT_EQ(file_mode(shm), 0600u);
  }
  auto again = open();
  EXPECT_EQ(read_catalog_updated(again).value(), "1767000001");
}

TEST_F(LocalStoreTest, WriteLockHeldPastTheBusyTimeoutFailsTheOpen) {
  { auto store = open(); }
  RawDb other(db_path());
  other.exec("BEGIN IMMEDIATE;");
  const auto opened = open_store(15, 204);
  ASSERT_FALSE(opened.has_value());
  EXPECT_EQ(opened.error(), store_failure());
  other.exec("ROLLBACK;");
}

TEST_F(LocalStoreTest, WriteLockReleasedWithinTheBusyTimeoutIsWaitedFor) {
  { auto store = open(); }
  RawDb other(db_path());
  other.exec("BEGIN IMMEDIATE;");
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    other.exec("COMMIT;");
  });
  const auto opened = open_store(15, 204);
  release.join();
  EXPECT_TRUE(opened.has_value()) << opened.error().display();
}

TEST_F(LocalStoreTest, ReadStoredScope) {
  struct Case {
    std::string_view name;
    std::optional<std::string> value;  // none: no scope row
    std::optional<StoreResult<std::optional<StoredScope>>> expected;
  };
  const auto format = SignInError::message(text::unsupported_format);
  using Scope = std::optional<StoredScope>;
  const Case cases[] = {
      {"the pair", "[15,204]", Scope(StoredScope{15, 204})},
      {"space after the comma", "[15, 204]", Scope(StoredScope{15, 204})},
      {"null", "null", Scope()},
      {"no row", std::nullopt, Scope()},
      {"one number", "[15]", fail(format)},
      {"three numbers", "[15,204,1]", fail(format)},
      {"negative", "[-15,204]", fail(format)},
      {"text after the value", "[15,204]x", fail(format)},
      {"over the cap", "[15,204]" + std::string(16384, ' '), fail(store_failure())},
  };
  auto store = open();
  RawDb db(db_path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    db.exec("DELETE FROM metadata WHERE key='scope';");
    if (c.value) {
      sqlite3_stmt* stmt = nullptr;
      sqlite3_prepare_v2(db.get(), "INSERT INTO metadata VALUES ('scope',?1)", -1, &stmt, nullptr);
      sqlite3_bind_text(stmt, 1, c.value->c_str(), -1, SQLITE_TRANSIENT);
      ASSERT_EQ(sqlite3_step(stmt), SQLITE_DONE);
      sqlite3_finalize(stmt);
    }
    const auto got = read_stored_scope(store);
    ASSERT_EQ(got.has_value(), c.expected->has_value());
    if (got.has_value()) {
      EXPECT_EQ(*got, **c.expected);
    } else {
      EXPECT_EQ(got.error(), c.expected->error());
    }
  }
  db.exec("DELETE FROM metadata WHERE key='scope';");
  db.exec("INSERT INTO metadata VALUES ('scope', X'5b31352c3230345d');");  // [15,204] as a blob
  const auto not_text = read_stored_scope(store);
  ASSERT_FALSE(not_text.has_value());
  EXPECT_EQ(not_text.error(), store_failure());
}

}  // namespace
}  // namespace brovik
