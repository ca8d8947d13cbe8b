#pragma once
// Settings under fixed keys of the metadata table, one JSON value per key. A key never
// written reads as its default. Every value is written only up to 16384 bytes and read
// through a cap of 16384 characters, so nothing oversized is ever stored or copied out.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/photo_settings.hpp"
#include "model/print_settings.hpp"
#include "model/register_records.hpp"
#include "model/sale_settings.hpp"
#include "store/local_store.hpp"

namespace brovik {

inline constexpr std::string_view kGroupCatalogKey = "group_catalog";
inline constexpr std::string_view kPrintSettingsKey = "print_settings";
inline constexpr std::string_view kPhotoSettingsKey = "photo_settings";

// Sale settings and register connection are kept per store: the prefix and the warehouse id
// of the selected store in decimal ("checkout_settings_42").
std::string checkout_settings_key(std::uint64_t store_id);
std::string fiscal_config_key(std::uint64_t store_id);

// The time of the last catalogue import as stored (decimal Unix seconds); none before the
// first import.
StoreResult<std::optional<std::string>> read_catalog_updated(LocalStore& store);
// Inside the catalogue replacement's transaction; the failure goes back to it as it is.
sql::SqlResult<void> write_catalog_updated(LocalStore& store, std::string_view text);

// None: the cashier never chose (or the value is null).
StoreResult<std::optional<bool>> load_group_catalog(LocalStore& store, std::string_view key);
StoreResult<void> save_group_catalog(LocalStore& store, std::string_view key, bool group);

StoreResult<printing::PrintSettings> load_print_settings(LocalStore& store, std::string_view key);
StoreResult<void> save_print_settings(LocalStore& store, std::string_view key, const printing::PrintSettings& settings);

StoreResult<media::PhotoSettings> load_photo_settings(LocalStore& store, std::string_view key);
StoreResult<void> save_photo_settings(LocalStore& store, std::string_view key, const media::PhotoSettings& settings);

StoreResult<checkout::Settings> load_checkout_settings(LocalStore& store, std::string_view key);
StoreResult<void> save_checkout_settings(LocalStore& store, std::string_view key, const checkout::Settings& settings);

StoreResult<fiscal::Config> load_fiscal_config(LocalStore& store, std::string_view key);
StoreResult<void> save_fiscal_config(LocalStore& store, std::string_view key, const fiscal::Config& config);

}  // namespace brovik
