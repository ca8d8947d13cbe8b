#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/texts.hpp"
#include "store/catalog.hpp"
#include "store/checkout/checkout_sale.hpp"
#include "store/checkout/checkouts.hpp"
#include "store/drafts.hpp"
#include "store/sales/outbox.hpp"
#include "store/sales/record_sale.hpp"
#include "store/settings.hpp"
#include "store/stock_snapshots.hpp"
#include "road_fixture.hpp"

namespace brovik {
namespace {

using testing::RawDb;

template <class T>
std::optional<SignInError> failure_of(const StoreResult<T>& r) {
  if (r) return std::nullopt;
  return r.error();
}

void keep_paid_sale(LocalStore& store) {
  const Intent in = testing::road_intent();
  ASSERT_TRUE(save_draft(store, static_cast<std::int64_t>(in.warehouse_id), in.draft.lines, in.draft.customer));
  ASSERT_TRUE(begin_checkout(store, in));
  ASSERT_TRUE(record_sale(store, testing::road_sale(in)));
}

// Every read of a kept record through its cap, with the statement that puts another text in
// the record's place ("%s" stands for the text) and the read itself.
struct CappedRead {
  std::string_view name;
  std::function<void(LocalStore&)> keep;
  std::string replace;
  std::function<std::optional<SignInError>(LocalStore&)> read;
};

std::vector<CappedRead> capped_reads() {
  const Intent in = testing::road_intent();
  return {
      {"settings value", [](LocalStore& s) { ASSERT_TRUE(save_photo_settings(s, kPhotoSettingsKey, {})); },
       "UPDATE metadata SET value=%s WHERE key='photo_settings'",
       [](LocalStore& s) { return failure_of(load_photo_settings(s, kPhotoSettingsKey)); }},
      {"account scope", [](LocalStore&) {}, "UPDATE metadata SET value=%s WHERE key='scope'",
       [](LocalStore& s) { return failure_of(read_stored_scope(s)); }},
      {"catalogue card",
       [](LocalStore& s) { ASSERT_TRUE(replace_catalog(s, {testing::road_product(10, "Футболка", 15000)}, 1)); },
       "UPDATE catalog SET payload=%s", [](LocalStore& s) { return failure_of(load_catalog(s)); }},
      {"stock snapshot", [](LocalStore& s) { ASSERT_TRUE(save_stock_snapshots(s, 7, {Stock{10, 5, 0, {}, 1}})); },
       "UPDATE stock_snapshots SET payload=%s",
       [](LocalStore& s) { return failure_of(read_stock_snapshot(s, 7, {10})); }},
      {"draft of a beginning checkout",
       [in](LocalStore& s) { ASSERT_TRUE(save_draft(s, 7, in.draft.lines, in.draft.customer)); },
       "UPDATE drafts SET payload=%s", [in](LocalStore& s) { return failure_of(begin_checkout(s, in)); }},
      {"active checkout",
       [in](LocalStore& s) {
         ASSERT_TRUE(save_draft(s, 7, in.draft.lines, in.draft.customer));
         ASSERT_TRUE(begin_checkout(s, in));
       },
       "UPDATE checkouts SET payload=%s", [](LocalStore& s) { return failure_of(active_checkout(s)); }},
      {"sale of an operation", keep_paid_sale, "UPDATE sales SET payload=%s",
       [in](LocalStore& s) { return failure_of(sale_by_operation(s, in.operation_id)); }},
      {"due sale", keep_paid_sale, "UPDATE sales SET payload=%s",
       [](LocalStore& s) -> std::optional<SignInError> {
         // A damaged sale is a failure of its own entry.
         auto due = due_outbox_sales(s, 0);
         if (!due) return due.error();
         if (due->size() != 1) return std::nullopt;
         return failure_of(due->front().sale);
       }},
  };
}

class StoredRowsTest : public testing::StoreTest {};

TEST_F(StoredRowsTest, TamperedRecordIsRefusedByItsBytesBeforeItIsRead) {
  struct Tamper {
    std::string_view name, text;
    int cause;
  };
  // SQLite's length() of a text stops at its NUL: both texts measure 1 character there.
  const Tamper tampers[] = {
      {"a NUL, then 4 MB", "'{' || char(0) || printf('%4000000s', '')", SQLITE_TOOBIG},
      {"a NUL inside a short text", "'{' || char(0) || '}'", SQLITE_MISMATCH},
  };
  for (const CappedRead& read : capped_reads()) {
    for (const Tamper& tamper : tampers) {
      SCOPED_TRACE(std::string(read.name) + ", " + std::string(tamper.name));
      std::filesystem::remove_all(account_folder(15, 204));
      auto store = open();
      read.keep(store);
      std::string sql = read.replace;
      sql.replace(sql.find("%s"), 2, tamper.text);
      RawDb raw(db_path());
      raw.exec(sql);
      ASSERT_EQ(raw.integer("SELECT changes()"), 1);
      const auto failure = read.read(store);
      ASSERT_TRUE(failure.has_value());
      EXPECT_EQ(*failure, store_failure());
      ASSERT_TRUE(failure->cause().has_value());
      EXPECT_EQ(*failure->cause(), FailureCause::sqlite(tamper.cause));
    }
  }
}

TEST_F(StoredRowsTest, FormatFailureKeepsWhereReadingStopped) {
  auto store = open();
  ASSERT_TRUE(replace_catalog(store, {testing::road_product(10, "Футболка", 15000)}, 1));
  RawDb(db_path()).exec("UPDATE catalog SET payload='{\"id\":10,\n\"name\":7}'");
  const auto loaded = load_catalog(store);
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error(), SignInError::message(text::unsupported_format));
  ASSERT_TRUE(loaded.error().cause().has_value());
  EXPECT_EQ(*loaded.error().cause(), FailureCause::json(2, 8));
}

TEST_F(StoredRowsTest, StoreFailureKeepsSqliteCode) {
  auto store = open();
  RawDb other(db_path());
  other.exec("BEGIN IMMEDIATE;");
  // The store waits out its busy timeout for the write lock the other connection keeps.
  const auto replaced = replace_catalog(store, {testing::road_product(10, "Футболка", 15000)}, 1);
  other.exec("ROLLBACK;");
  ASSERT_FALSE(replaced);
  EXPECT_EQ(replaced.error(), store_failure());
  ASSERT_TRUE(replaced.error().cause().has_value());
  EXPECT_EQ(*replaced.error().cause(), FailureCause::sqlite(SQLITE_BUSY));
}

}  // namespace
}  // namespace brovik
