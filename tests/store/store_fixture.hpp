#pragma once
// Stores in a temporary data folder, and a plain SQLite connection beside the store's own
// for preparing files and looking at what the store wrote.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "store/local_store.hpp"
#include "support/temp_folder.hpp"

namespace brovik {
// Failures show as the sentence the cashier would see.
inline void PrintTo(const SignInError& e, std::ostream* os) { *os << '"' << e.display() << '"'; }
}  // namespace brovik

namespace brovik::testing {

class RawDb {
 public:
  explicit RawDb(const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) ADD_FAILURE() << "cannot open " << path;
    sqlite3_busy_timeout(db_, 5000);
  }
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;
  ~RawDb() { sqlite3_close(db_); }

  void exec(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) ADD_FAILURE() << sql << ": " << err;
    sqlite3_free(err);
  }
  // The first column of the first row as text; none for no row or NULL.
  std::optional<std::string> text(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    std::optional<std::string> out;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
      return out;
    }
    if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL)
      out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    return out;
  }
  std::int64_t integer(const std::string& sql) { return std::stoll(text(sql).value_or("-999")); }
  sqlite3* get() { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

class StoreTest : public ::testing::Test {
 protected:
  StoreTest() : xdg_("XDG_DATA_HOME", tmp_.path().string()) {}

  std::filesystem::path account_folder(std::uint64_t client, std::uint64_t user) const {
    return tmp_.path() / "Brovik.retail" / (std::to_string(client) + "-" + std::to_string(user));
  }
  std::filesystem::path db_path(std::uint64_t client = 15, std::uint64_t user = 204) const {
    return account_folder(client, user) / "retail.sqlite";
  }
  // The store of client 15 and user 204, which most tests use.
  LocalStore open() {
    auto store = open_store(15, 204);
    if (!store) ADD_FAILURE() << store.error().display();
    return std::move(store).value();
  }

  TempFolder tmp_;
  ScopedEnv xdg_;
};

inline std::string_view text_of(const SignInError& e) { return e.display(); }
// The failure a store call gives with the user text TEXT.
inline SignInError message(std::string_view text) { return SignInError::message(text); }

}  // namespace brovik::testing
