/*
 * Tests settings kept as JSON text in the metadata table, one row per key. Each load function
 * returns its record's default when the key has no row, and each save replaces the row. A value
 * whose JSON is longer than kMaxSettingBytes is refused before writing. put_raw plants any text
 * under a key, so the tests can show how each loader treats stray keys, other shapes, malformed
 * text, values past the read cap and values not stored as text.
 */
#include <gtest/gtest.h>

#include "base/texts.hpp"
#include "model/json/json.hpp"
#include "store/settings.hpp"
#include "store/texts.hpp"
#include "store_fixture.hpp"

namespace brovik {
namespace {

using testing::RawDb;

class SettingsTest : public testing::StoreTest {
 protected:
  // Puts `value` under `key` as the store would find it, whatever it holds.
  void put_raw(std::string_view key, std::string_view value) {
    RawDb db(db_path());
    sqlite3_stmt* stmt = nullptr;
    // Binds key and value as parameters, so quotes and any other characters reach the table
    // unchanged; SQLITE_TRANSIENT makes SQLite copy both before the string views can go away.
    sqlite3_prepare_v2(db.get(), "INSERT OR REPLACE INTO metadata(key,value) VALUES(?1,?2)", -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
    sqlite3_finalize(stmt);
  }
  std::int64_t rows_of(std::string_view key) {
    // Counts a key's rows, to show that a save replaced a row rather than adding one.
    return RawDb(db_path()).integer("SELECT COUNT(*) FROM metadata WHERE key='" + std::string(key) + "'");
  }
};

// The error each loader gives for text its record cannot read.
const SignInError kFormat = SignInError::message(text::unsupported_format);

TEST_F(SettingsTest, NewFileGivesEveryDefault) {
  auto store = open();
  // On a new file no key has a row, so every loader gives its default: no catalogue time or group
  // flag, an empty printer name, photo size 1024 and the default fiscal config.
  EXPECT_EQ(read_catalog_updated(store).value(), std::nullopt);
  EXPECT_EQ(load_group_catalog(store, kGroupCatalogKey).value(), std::nullopt);
  EXPECT_EQ(load_print_settings(store, kPrintSettingsKey).value(), (printing::PrintSettings{"", std::nullopt}));
  EXPECT_EQ(load_photo_settings(store, kPhotoSettingsKey).value(), (media::PhotoSettings{false, false, "", 1024}));
  EXPECT_EQ(load_checkout_settings(store, checkout_settings_key(42)).value(), (checkout::Settings{std::nullopt, std::nullopt, false}));
  const fiscal::Config config = load_fiscal_config(store, fiscal_config_key(42)).value();
  EXPECT_EQ(config, fiscal::default_fiscal_config());
  EXPECT_EQ(config.host, "192.168.1.100");
}

TEST_F(SettingsTest, SaveThenLoadGivesTheRecordAndASecondSaveReplacesIt) {
  auto store = open();
  const printing::PrintSettings print{"Zebra", 12};
  const media::PhotoSettings photo{true, true, "/srv/фото", 2048};
  const checkout::Settings sale{checkout::TaxSystem::SimplifiedIncome, checkout::VatRate::Ten, true};
  fiscal::Config config = fiscal::default_fiscal_config();
  config.kind = fiscal::FiscalKind::Dreamkas;
  config.cashier = "Иванова";

  // This first print save is replaced by the next one, leaving one row for the key.
  ASSERT_TRUE(save_print_settings(store, kPrintSettingsKey, printing::PrintSettings{"Old", 1}).has_value());
  ASSERT_TRUE(save_print_settings(store, kPrintSettingsKey, print).has_value());
  ASSERT_TRUE(save_photo_settings(store, kPhotoSettingsKey, photo).has_value());
  ASSERT_TRUE(save_checkout_settings(store, checkout_settings_key(42), sale).has_value());
  ASSERT_TRUE(save_fiscal_config(store, fiscal_config_key(42), config).has_value());
  ASSERT_TRUE(save_group_catalog(store, kGroupCatalogKey, true).has_value());
  ASSERT_TRUE(save_group_catalog(store, kGroupCatalogKey, false).has_value());

  EXPECT_EQ(load_print_settings(store, kPrintSettingsKey).value(), print);
  EXPECT_EQ(load_photo_settings(store, kPhotoSettingsKey).value(), photo);
  // Literal keys find what was saved under checkout_settings_key(42) and fiscal_config_key(42), so
  // those functions produce these strings.
  EXPECT_EQ(load_checkout_settings(store, "checkout_settings_42").value(), sale);
  EXPECT_EQ(load_fiscal_config(store, "fiscal_config_42").value(), config);
  EXPECT_EQ(load_group_catalog(store, kGroupCatalogKey).value(), false);
  EXPECT_EQ(rows_of("print_settings"), 1);
  // The last group save is stored as the bare JSON text false.
  EXPECT_EQ(RawDb(db_path()).text("SELECT value FROM metadata WHERE key='group_catalog'"), "false");
  // Another store's keys are its own.
  EXPECT_EQ(load_checkout_settings(store, checkout_settings_key(43)).value(), checkout::Settings{});
  EXPECT_EQ(load_fiscal_config(store, fiscal_config_key(43)).value(), fiscal::default_fiscal_config());
}

TEST_F(SettingsTest, ValueOverTheSizeIsNotWrittenAndTheStoredOneStays) {
  auto store = open();
  // The JSON length of default photo settings with an empty directory; a directory of
  // kMaxSettingBytes minus this many bytes makes a value exactly at the cap, asserted as 16384.
  const std::size_t frame = json::to_json(media::PhotoSettings{}).value().size();
  const media::PhotoSettings exact{false, false, std::string(kMaxSettingBytes - frame, 'd'), 1024};
  ASSERT_EQ(json::to_json(exact).value().size(), 16384u);
  // A value of exactly the cap is saved.
  ASSERT_TRUE(save_photo_settings(store, kPhotoSettingsKey, exact).has_value());

  media::PhotoSettings one_more = exact;
  one_more.directory += 'd';
  // 3000 control characters are 3000 bytes, but 18000 once escaped.
  const media::PhotoSettings escaped{true, false, std::string(3000, '\x01'), 1024};
  // One byte over the cap and the escaped case are both refused, and the value saved before still
  // loads.
  for (const media::PhotoSettings& too_large : {one_more, escaped}) {
    const auto saved = save_photo_settings(store, kPhotoSettingsKey, too_large);
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error(), SignInError::message(text::settings_too_large));
    EXPECT_EQ(load_photo_settings(store, kPhotoSettingsKey).value(), exact);
  }
  fiscal::Config config = fiscal::default_fiscal_config();
  config.cashier = std::string(17000, 'c');
  // A fiscal config over the cap is refused, and no row is created for its key.
  EXPECT_EQ(save_fiscal_config(store, fiscal_config_key(1), config).error(),
            SignInError::message(text::settings_too_large));
  EXPECT_EQ(rows_of(fiscal_config_key(1)), 0);
}

TEST_F(SettingsTest, StoredTextsAreReadByTheirRecordsRules) {
  auto store = open();
  struct Case {
    std::string_view name, key, stored;
    std::function<bool(LocalStore&)> check;
  };
  fiscal::Config shtrih = fiscal::default_fiscal_config();
  shtrih.kind = fiscal::FiscalKind::Shtrih;
  const auto group_is = [](std::optional<bool> v) {
    return [v](LocalStore& s) { return load_group_catalog(s, kGroupCatalogKey).value() == v; };
  };
  const auto group_fails = [](LocalStore& s) { return load_group_catalog(s, kGroupCatalogKey).error() == kFormat; };
  const auto print_is = [](printing::PrintSettings v) {
    return [v](LocalStore& s) { return load_print_settings(s, kPrintSettingsKey).value() == v; };
  };
  const auto print_fails = [](LocalStore& s) { return load_print_settings(s, kPrintSettingsKey).error() == kFormat; };
  const auto photo_is = [](media::PhotoSettings v) {
    return [v](LocalStore& s) { return load_photo_settings(s, kPhotoSettingsKey).value() == v; };
  };
  // Rules differ by record. The group flag takes null or a bare boolean with spaces around it, but
  // not a number or quoted text. Photo settings fill missing fields with defaults, ignore unknown
  // keys and read a positional array. Print settings need their printer and refuse the array form
  // and trailing text. A fiscal config with only kind takes defaults for the rest but refuses an
  // unknown key.
  const Case cases[] = {
      {"group null", kGroupCatalogKey, "null", group_is(std::nullopt)},
      {"group true", kGroupCatalogKey, " true ", group_is(true)},
      {"group as a number", kGroupCatalogKey, "1", group_fails},
      {"group as a text", kGroupCatalogKey, "\"true\"", group_fails},
      {"photo empty object", kPhotoSettingsKey, "{}", photo_is(media::PhotoSettings{})},
      {"photo unknown key", kPhotoSettingsKey, R"({"zoom":2,"preload":true})", photo_is({false, true, "", 1024})},
      {"photo two elements", kPhotoSettingsKey, "[true,true]", photo_is({true, true, "", 1024})},
      {"print without printer", kPrintSettingsKey, "{}", print_fails},
      {"print with printer only", kPrintSettingsKey, R"({"printer":"P"})", print_is({"P", std::nullopt})},
      {"print array of the printer alone", kPrintSettingsKey, R"(["P"])", print_fails},
      {"print text after the value", kPrintSettingsKey, R"({"printer":"P"}})", print_fails},
      {"config kind alone", "fiscal_config_7", R"({"kind":"Shtrih"})",
       [&](LocalStore& s) { return load_fiscal_config(s, "fiscal_config_7").value() == shtrih; }},
      {"config unknown key", "fiscal_config_7", R"({"kind":"Shtrih","port":1})",
       [](LocalStore& s) { return load_fiscal_config(s, "fiscal_config_7").error() == kFormat; }},
      {"sale settings malformed", "checkout_settings_7", R"({"system":)",
       [](LocalStore& s) { return load_checkout_settings(s, "checkout_settings_7").error() == kFormat; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one store, and each writes its own key afresh before its check.
    put_raw(c.key, c.stored);
    EXPECT_TRUE(c.check(store));
  }
}

TEST_F(SettingsTest, ValueOverTheReadCapOrNotTextIsAStoreFailure) {
  auto store = open();
  // 16,369 letters inside the 16-character frame make exactly 16,385 characters, one over the read
  // cap; that is a store failure rather than a format error.
  put_raw(kPhotoSettingsKey, "{\"directory\":\"" + std::string(16385 - 16, 'd') + "\"}");
  ASSERT_EQ(RawDb(db_path()).integer("SELECT length(value) FROM metadata WHERE key='photo_settings'"), 16385);
  EXPECT_EQ(load_photo_settings(store, kPhotoSettingsKey).error(), store_failure());
  // Characters, not bytes, are counted: 16384 Cyrillic letters are read.
  std::string cyrillic;
  for (int i = 0; i < 16384 - 15; ++i) cyrillic += "ф";
  // Each of these letters takes two bytes in UTF-8, so the value is far over 16,384 bytes yet
  // still loads.
  put_raw(kPrintSettingsKey, "{\"printer\":\"" + cyrillic + "\"}");
  EXPECT_EQ(load_print_settings(store, kPrintSettingsKey).value().printer, cyrillic);

  // The value is written as a blob rather than text, and the loader refuses it as a store failure.
  RawDb(db_path()).exec("INSERT OR REPLACE INTO metadata VALUES ('group_catalog', X'74727565');");
  EXPECT_EQ(load_group_catalog(store, kGroupCatalogKey).error(), store_failure());
}

TEST_F(SettingsTest, CatalogueTimeIsKeptAsGiven) {
  auto store = open();
  // The time is stored and returned as the exact text given, and the second write replaces the
  // first.
  ASSERT_TRUE(write_catalog_updated(store, "1700000000").has_value());
  ASSERT_TRUE(write_catalog_updated(store, "1700000060").has_value());
  EXPECT_EQ(read_catalog_updated(store).value(), "1700000060");
  EXPECT_EQ(rows_of("catalog_updated"), 1);
}

}  // namespace
}  // namespace brovik
