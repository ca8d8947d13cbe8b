#pragma once
// The local store: one SQLite database per account scope (client id, user id), bound to its
// account by a "scope" row written by the first open. Each thread opens its own.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "base/sign_in_error.hpp"
#include "store/sqlite.hpp"

namespace brovik {

template <class T>
using StoreResult = Result<T, SignInError>;

// The handle of an open database: one connection and nothing else. Used on one thread;
// releasing it closes the connection.
struct StoredScope {
  std::uint64_t client_id = 0;
  std::uint64_t user_id = 0;
  friend bool operator==(const StoredScope&, const StoredScope&) = default;
};

class LocalStore {
 public:
  sql::Connection& connection() { return db_; }
  // The account the file was opened for, and found bound to.
  const StoredScope& opened_for() const { return opened_for_; }

 private:
  LocalStore(sql::Connection db, StoredScope opened_for) : db_(std::move(db)), opened_for_(opened_for) {}
  friend StoreResult<LocalStore> open_store(std::uint64_t client_id, std::uint64_t user_id);
  sql::Connection db_;
  StoredScope opened_for_;
};

inline constexpr std::int32_t kStoreSchemaVersion = 4;

// Opens, prepares and checks the database of the signed-in account, creating it when
// missing. A file of a newer version is refused and left exactly as it was; a file of
// another account, or ids outside 1 to 2^63-1, give SessionInvalid.
StoreResult<LocalStore> open_store(std::uint64_t client_id, std::uint64_t user_id);

// The account the file is bound to; none when no scope row exists or it holds null. Callers
// compare it with the ids of the record they handle, before any transaction of their own.
StoreResult<std::optional<StoredScope>> read_stored_scope(LocalStore& store);

// A settings value is written only up to this many bytes and read through a cap of as many
// characters (see read_stored_text), so nothing the store writes is ever too long for it to
// read back.
inline constexpr std::size_t kMaxSettingBytes = 16384;

// The metadata value of `key` through the settings cap of 16384 characters; none when the key
// was never written. A value over the cap, or not text, is a store failure.
StoreResult<std::optional<std::string>> load_metadata_value(LocalStore& store, std::string_view key);

// The failure of every SQLite step of a store operation; with the step's failure, SQLite's
// code is kept as its cause.
SignInError store_failure();
SignInError store_failure(const sql::SqlError& error);

}  // namespace brovik
