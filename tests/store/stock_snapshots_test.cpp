#include <gtest/gtest.h>

#include "base/texts.hpp"
#include "model/json/json.hpp"
#include "store/stock_snapshots.hpp"
#include "store/texts.hpp"
#include "store_fixture.hpp"

namespace brovik {
namespace {

using testing::RawDb;

class StockSnapshotsTest : public testing::StoreTest {
 protected:
  std::int64_t rows() { return RawDb(db_path()).integer("SELECT COUNT(*) FROM stock_snapshots"); }
};

using testing::message;

Stock stock(std::uint64_t id, std::int64_t quantity, std::optional<std::string> location = std::nullopt) {
  return Stock{id, quantity, 1, std::move(location), 1'700'000'000};
}

TEST_F(StockSnapshotsTest, SavedSnapshotsReadBackInTheOrderAsked) {
  auto store = open();
  ASSERT_TRUE(save_stock_snapshots(store, 42, {stock(1, 5, "A-1"), stock(2, -3), stock(3, 0)}).has_value());
  ASSERT_TRUE(save_stock_snapshots(store, 43, {stock(1, 99)}).has_value());
  // A later fetch replaces the snapshot of its products and leaves the others.
  ASSERT_TRUE(save_stock_snapshots(store, 42, {stock(2, 7, "B-2")}).has_value());

  const std::vector<Stock> expected = {stock(3, 0), stock(2, 7, "B-2"), stock(1, 5, "A-1"), stock(3, 0)};
  EXPECT_EQ(read_stock_snapshot(store, 42, {3, 2, 404, 1, 3}).value(), expected);
  EXPECT_EQ(read_stock_snapshot(store, 43, {1}).value(), std::vector<Stock>{stock(1, 99)});
  EXPECT_TRUE(read_stock_snapshot(store, 42, {}).value().empty());
  EXPECT_EQ(rows(), 4);
  ASSERT_TRUE(save_stock_snapshots(store, 42, {}).has_value());
  EXPECT_EQ(rows(), 4);
}

TEST_F(StockSnapshotsTest, RequestLimits) {
  auto store = open();
  const std::vector<Stock> five_hundred(500, stock(1, 1));
  std::vector<Stock> one_more = five_hundred;
  one_more.push_back(stock(1, 1));
  struct Case {
    std::string_view name;
    std::int64_t store_id;
    const std::vector<Stock>& snapshots;
    bool ok;
  };
  const Case cases[] = {
      {"store 0", 0, five_hundred, false},
      {"negative store", -42, five_hundred, false},
      {"501 records", 42, one_more, false},
      {"500 records", 42, five_hundred, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto saved = save_stock_snapshots(store, c.store_id, c.snapshots);
    ASSERT_EQ(saved.has_value(), c.ok);
    if (!c.ok) {
      EXPECT_EQ(saved.error(), message(text::stock_request_invalid));
    }
  }
  const std::vector<std::uint64_t> ids(500, 1);
  EXPECT_EQ(read_stock_snapshot(store, 42, ids).value().size(), 500u);
  auto too_many = ids;
  too_many.push_back(1);
  EXPECT_EQ(read_stock_snapshot(store, 42, too_many).error(), message(text::too_many_product_variants));
}

TEST_F(StockSnapshotsTest, OneFaultyRecordStoresNoneOfTheCall) {
  struct Case {
    std::string_view name;
    Stock record;
    bool ok;
  };
  const Case cases[] = {
      {"product 0", stock(0, 1), false},
      {"product beyond the signed range", stock(9'223'372'036'854'775'808ULL, 1), false},
      {"location of 4097 bytes", stock(9, 1, std::string(4097, 'L')), false},
      {"location that escapes past the read cap", stock(9, 1, std::string(3000, '\x02')), false},
      {"location not UTF-8", stock(9, 1, std::string("\xC3\x28")), false},
      {"location of 4096 bytes", stock(9, 1, std::string(4096, 'L')), true},
      {"largest product", stock(9'223'372'036'854'775'807ULL, 1), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(account_folder(15, 204));
    auto store = open();
    ASSERT_TRUE(save_stock_snapshots(store, 42, {stock(1, 5)}).has_value());
    const auto saved = save_stock_snapshots(store, 42, {stock(1, 6), stock(2, 1), c.record});
    ASSERT_EQ(saved.has_value(), c.ok);
    if (c.ok) {
      EXPECT_EQ(read_stock_snapshot(store, 42, {c.record.product_id}).value(), std::vector<Stock>{c.record});
      continue;
    }
    EXPECT_EQ(saved.error(), message(text::stock_record_invalid));
    EXPECT_EQ(read_stock_snapshot(store, 42, {1, 2}).value(), std::vector<Stock>{stock(1, 5)});
  }
}

TEST_F(StockSnapshotsTest, StoredRowsThatFailTheRead) {
  const std::string good = json::to_json(stock(2, 1)).value();
  struct Case {
    std::string_view name;
    std::string payload_sql;
    SignInError expected;
  };
  const Case cases[] = {
      {"payload of 16,385 characters", "'" + good + "' || printf('%" + std::to_string(16385 - good.size()) + "s', '')",
       store_failure()},
      {"payload not text", "X'7B7D'", store_failure()},
      {"payload not a snapshot", "'{\"product_id\":2}'", message(text::unsupported_format)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(account_folder(15, 204));
    auto store = open();
    ASSERT_TRUE(save_stock_snapshots(store, 42, {stock(1, 5)}).has_value());
    RawDb(db_path()).exec("INSERT INTO stock_snapshots VALUES (42, 2, " + c.payload_sql + ");");
    const auto read = read_stock_snapshot(store, 42, {1, 2});
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error(), c.expected);
  }
  // 16,384 characters are read: the cap is the limit itself.
  std::filesystem::remove_all(account_folder(15, 204));
  auto store = open();
  RawDb(db_path()).exec("INSERT INTO stock_snapshots VALUES (42, 2, '" + good + "' || printf('%" +
                        std::to_string(16384 - good.size()) + "s', ''));");
  EXPECT_EQ(read_stock_snapshot(store, 42, {2}).value(), std::vector<Stock>{stock(2, 1)});
}

}  // namespace
}  // namespace brovik
