/*
 * Keeps each setting as one value in the metadata table, under its own key. Loads go through
 * load_record: a key with no row yields the caller's default, and a stored value is decoded into
 * the requested type. Saves go through save_record, which serializes to JSON, refuses text over
 * kMaxSettingBytes and then upserts, so saving a key again replaces its value rather than adding a
 * row. The catalogue-import time and the group flag skip the JSON helpers and write their text
 * directly.
 */
#include "store/settings.hpp"

#include "model/json/json.hpp"
#include "store/stored_rows.hpp"
#include "store/texts.hpp"

namespace brovik {

namespace {

// ON CONFLICT(key) needs a unique constraint on key; with it, every save of a known key updates
// that one row in place.
constexpr std::string_view kSaveSql =
    "INSERT INTO metadata(key,value) VALUES(?1,?2) ON CONFLICT(key) DO UPDATE SET value=excluded.value";

// `never_written` is used only when no row exists; a stored value that fails to decode is a
// failure, not a fallback to the default.
template <class T>
StoreResult<T> load_record(LocalStore& store, std::string_view key, T never_written) {
  auto value = load_metadata_value(store, key);
  // A failed read is passed on unchanged, while an absent row is the empty inner optional tested
  // next.
  if (!value) return fail(std::move(value).error());
  if (!*value) return never_written;
  return decode_stored<T>(**value);
}

StoreResult<void> upsert(LocalStore& store, std::string_view key, std::string_view value) {
  auto done = sql::execute_with_params(store.connection(), kSaveSql, {sql::SqlValue(key), sql::SqlValue(value)});
  if (!done) return fail(store_failure(done.error()));
  return {};
}

template <class T>
StoreResult<void> save_record(LocalStore& store, std::string_view key, const T& record) {
  auto written = json::to_json(record);
  if (!written) return fail(json::format_failure(written.error()));
  // The size is measured on the serialized bytes before anything is written, so an oversized
  // record leaves the previous stored value as it was.
  if (written->size() > kMaxSettingBytes) return fail(SignInError::message(text::settings_too_large));
  return upsert(store, key, *written);
}

}  // namespace

std::string checkout_settings_key(std::uint64_t store_id) { return "checkout_settings_" + std::to_string(store_id); }
std::string fiscal_config_key(std::uint64_t store_id) { return "fiscal_config_" + std::to_string(store_id); }

StoreResult<std::optional<std::string>> read_catalog_updated(LocalStore& store) {
  // The key is written into the SQL text itself, so this statement is bound with no values.
  auto stmt = prepare_bound(store.connection(), "SELECT value FROM metadata WHERE key='catalog_updated'");
  if (!stmt) return fail(stmt.error());
  std::optional<std::string> value;
  auto found = first_row(*stmt, [&](const sql::Statement& row) { return copy_text(row, 0, value.emplace()); });
  if (!found) return fail(std::move(found).error());
  return value;
}

// Returns the raw SqlError instead of a store failure, so the caller's transaction can decide the
// outcome with SQLite's own code.
sql::SqlResult<void> write_catalog_updated(LocalStore& store, std::string_view text) {
  auto done = sql::execute_with_params(store.connection(), kSaveSql,
                                      {sql::SqlValue(std::string_view("catalog_updated")), sql::SqlValue(text)});
  if (!done) return fail(done.error());
  return {};
}

StoreResult<std::optional<bool>> load_group_catalog(LocalStore& store, std::string_view key) {
  // The default is nullopt rather than false, so "never chosen" and "chose not to group" stay
  // distinct.
  return load_record<std::optional<bool>>(store, key, std::nullopt);
}

StoreResult<void> save_group_catalog(LocalStore& store, std::string_view key, bool group) {
  // Writes the JSON literal directly; the two possible texts are short, so save_record's size
  // check is not needed.
  return upsert(store, key, group ? "true" : "false");
}

StoreResult<printing::PrintSettings> load_print_settings(LocalStore& store, std::string_view key) {
  return load_record(store, key, printing::PrintSettings{});
}
StoreResult<void> save_print_settings(LocalStore& store, std::string_view key, const printing::PrintSettings& settings) {
  return save_record(store, key, settings);
}

StoreResult<media::PhotoSettings> load_photo_settings(LocalStore& store, std::string_view key) {
  return load_record(store, key, media::PhotoSettings{});
}
StoreResult<void> save_photo_settings(LocalStore& store, std::string_view key, const media::PhotoSettings& settings) {
  return save_record(store, key, settings);
}

StoreResult<checkout::Settings> load_checkout_settings(LocalStore& store, std::string_view key) {
  return load_record(store, key, checkout::Settings{});
}
StoreResult<void> save_checkout_settings(LocalStore& store, std::string_view key, const checkout::Settings& settings) {
  return save_record(store, key, settings);
}

StoreResult<fiscal::Config> load_fiscal_config(LocalStore& store, std::string_view key) {
  // Unlike the other loaders, the default comes from default_fiscal_config() rather than a
  // value-initialized record.
  return load_record(store, key, fiscal::default_fiscal_config());
}
StoreResult<void> save_fiscal_config(LocalStore& store, std::string_view key, const fiscal::Config& config) {
  return save_record(store, key, config);
}

}  // namespace brovik
