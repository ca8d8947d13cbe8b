/*
 * Tests of replace_catalog, load_catalog and read_catalog_updated through the store fixture, with
 * RawDb used to count, read or tamper with rows on a separate connection. They check that a
 * replacement swaps the whole catalogue or leaves it as it was, and which error text wins when a
 * list has several faults. They also check that the size estimate limit is inclusive, that rows
 * put in behind the store's back fail the load with the right text, and that a replacement waits
 * for another connection's write lock.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>

#include "base/texts.hpp"
#include "model/json/json.hpp"
#include "model/texts.hpp"
#include "store/catalog.hpp"
#include "store/settings.hpp"
#include "store/texts.hpp"
#include "store_fixture.hpp"
#include "support/sample_products.hpp"

namespace brovik {
namespace {

using testing::RawDb;
using testing::sample_catalog;
using testing::sample_product;

class CatalogTest : public testing::StoreTest {
 protected:
  // Counts rows through its own connection, so it shows only what was committed, independent of
  // how the store reads.
  std::int64_t stored_rows() { return RawDb(db_path()).integer("SELECT COUNT(*) FROM catalog"); }
};

using testing::message;

// A card within every limit whose JSON outgrows the read cap once its texts are escaped.
Product card_that_escapes_past_the_cap(std::uint64_t id, char filler) {
  Product p = sample_product(id);
  // Adds 96,000 filler characters, which stay within the card limits but grow when written as
  // JSON; for example, each '"' becomes \" and so doubles.
  for (int i = 0; i < 24; ++i) p.details.attributes.append("x", std::string(4000, filler));
  return p;
}

TEST_F(CatalogTest, ReplaceThenLoadGivesTheSameProductsInIdOrder) {
  auto store = open();
  auto products = sample_catalog(300);
  // The fixed seed keeps the shuffled order the same on every run; the load must still return
  // products in id order.
  std::shuffle(products.begin(), products.end(), std::mt19937(7));
  ASSERT_TRUE(replace_catalog(store, products, 1'700'000'000).has_value());

  auto sorted = products;
  std::sort(sorted.begin(), sorted.end(), [](const Product& a, const Product& b) { return a.id < b.id; });
  EXPECT_EQ(load_catalog(store).value(), sorted);
  EXPECT_EQ(read_catalog_updated(store).value(), "1700000000");

  // A second replacement drops every earlier row rather than merging, and an empty list is
  // accepted and still moves the timestamp.
  ASSERT_TRUE(replace_catalog(store, sample_catalog(2, 1000), 1'700'000'100).has_value());
  EXPECT_EQ(load_catalog(store).value(), sample_catalog(2, 1000));
  ASSERT_TRUE(replace_catalog(store, {}, 1'700'000'200).has_value());
  EXPECT_TRUE(load_catalog(store).value().empty());
  EXPECT_EQ(read_catalog_updated(store).value(), "1700000200");
}

TEST_F(CatalogTest, FiftyThousandProductsAreAllOrNothing) {
  auto store = open();
  const auto full = sample_catalog(kMaxCatalogProducts);
  ASSERT_TRUE(replace_catalog(store, full, 1'700'000'000).has_value());

  struct Case {
    std::string_view name;
    std::vector<Product> products;
    SignInError expected;
  };
  // The faulty product is put last, so a replacement that was not all-or-nothing would already
  // have written every other product when it met the fault.
  auto duplicate = sample_catalog(kMaxCatalogProducts, 100'000);
  duplicate.back().id = duplicate.front().id;
  auto oversized = sample_catalog(kMaxCatalogProducts, 100'000);
  oversized.back() = card_that_escapes_past_the_cap(oversized.back().id, '\x01');
  // The card passes its own check, so only the size of its stored form can refuse it.
  ASSERT_TRUE(validate_product_card(oversized.back()).has_value());
  auto one_too_many = sample_catalog(kMaxCatalogProducts + 1, 100'000);
  // Were cards checked before the count, this first card would decide the error text instead.
  one_too_many.front().id = 0;  // the count is refused before any card is looked at
  const Case cases[] = {
      {"duplicate id last", std::move(duplicate), message(text::catalog_duplicate_products)},
      {"oversized card last", std::move(oversized), message(text::invalid_product_card)},
      {"one product too many", std::move(one_too_many), message(text::catalog_too_many_products)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each refused attempt carries a later timestamp; the unchanged stamp and row count show that
    // nothing of it was committed.
    const auto replaced = replace_catalog(store, c.products, 1'800'000'000);
    ASSERT_FALSE(replaced.has_value());
    EXPECT_EQ(replaced.error(), c.expected);
    EXPECT_EQ(read_catalog_updated(store).value(), "1700000000");
    EXPECT_EQ(stored_rows(), 50'000);
  }
  EXPECT_EQ(load_catalog(store).value(), full);
}

TEST_F(CatalogTest, RefusedListsAndTheTextThatWins) {
  struct Case {
    std::string_view name;
    std::vector<Product> products;
    SignInError expected;
  };
  auto invalid_second = sample_catalog(3);
  // An invalid second card must stop the list even though the cards after it are valid.
  invalid_second[1].reference_price_minor = -1;
  auto duplicate_then_invalid = sample_catalog(3);
  duplicate_then_invalid[2].id = 1;
  // The third card both repeats id 1 and fails its check; the expected text shows the card check
  // runs before the duplicate check.
  duplicate_then_invalid[2].reference_price_minor = -1;
  auto quotes = sample_catalog(2);
  quotes[1] = card_that_escapes_past_the_cap(2, '"');
  auto not_utf8 = sample_catalog(2);
  not_utf8[1].name = "\xC3\x28";
  const Case cases[] = {
      {"card check", std::move(invalid_second), message(text::invalid_product_card)},
      {"card check before duplicate", std::move(duplicate_then_invalid), message(text::invalid_product_card)},
      {"quotes escaped past the cap", std::move(quotes), message(text::invalid_product_card)},
      {"text that is not UTF-8", std::move(not_utf8), message(text::invalid_product_card)},
  };
  // The last two are refused for their stored form alone: the card check passes them.
  EXPECT_TRUE(validate_product_card(cases[2].products[1]).has_value());
  EXPECT_TRUE(validate_product_card(cases[3].products[1]).has_value());
  auto store = open();
  const auto before = sample_catalog(5, 900);
  // Timestamp 1 is the only stamp before the loop; it reads back as "1" at the end only if no
  // refused list was committed.
  ASSERT_TRUE(replace_catalog(store, before, 1).has_value());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto replaced = replace_catalog(store, c.products, 2);
    ASSERT_FALSE(replaced.has_value());
    EXPECT_EQ(replaced.error(), c.expected);
  }
  EXPECT_EQ(load_catalog(store).value(), before);
  EXPECT_EQ(read_catalog_updated(store).value(), "1");
}

// 1024 cards of exactly 65,536 estimated bytes: 67,108,864 in all.
std::vector<Product> catalog_of_exactly_the_size_limit() {
  std::vector<Product> products;
  for (std::uint64_t id = 1; id <= 1024; ++id) {
    Product p;
    p.id = id;
    p.name = "12345678";
    for (int i = 0; i < 16; ++i) p.details.attributes.append(std::string(30, 'n'), std::string(4000, 'v'));
    products.push_back(std::move(p));
  }
  return products;
}

TEST_F(CatalogTest, EstimateSumUpToTheLimitIsStoredAndLoaded) {
  auto products = catalog_of_exactly_the_size_limit();
  ASSERT_EQ(product_size_estimate(products[0]), 65'536u);
  auto store = open();
  // A sum exactly at the limit is stored, so the limit is inclusive.
  ASSERT_TRUE(replace_catalog(store, products, 5).has_value());
  EXPECT_EQ(load_catalog(store).value().size(), 1024u);

  // One more character in one name takes the sum past the limit, and the whole replacement is
  // refused.
  products.back().name += "9";
  const auto replaced = replace_catalog(store, products, 6);
  ASSERT_FALSE(replaced.has_value());
  EXPECT_EQ(replaced.error(), message(text::catalog_too_large));

  // A row added behind the store's back takes the loaded sum over the limit.
  RawDb(db_path()).exec(
      "INSERT INTO catalog SELECT 5000, '{\"id\":5000' || substr(payload, length('{\"id\":1')+1) FROM catalog "
      "WHERE product_id=1;");
  const auto loaded = load_catalog(store);
  ASSERT_FALSE(loaded.has_value());
  EXPECT_EQ(loaded.error(), message(text::local_catalog_too_large));
}

TEST_F(CatalogTest, StoredRowsThatFailTheLoad) {
  const std::string good = json::to_json(sample_product(1)).value();
  struct Case {
    std::string_view name;
    std::string sql;
    SignInError expected;
  };
  const Case cases[] = {
      {"payload over the cap", "INSERT INTO catalog VALUES (2, '" + good + "' || printf('%131072s', ''));",
       store_failure()},
      {"payload not text", "INSERT INTO catalog VALUES (2, X'7B7D');", store_failure()},
      // The cap counts characters: 66,000 two-byte letters are past it in bytes only, so the
      // card is read and refused by its check; 131,100 are past it in characters.
      {"Cyrillic past the cap in bytes, within it in characters",
       "INSERT INTO catalog VALUES (2, '{\"id\":2,\"name\":\"' || replace(printf('%66000s', ''), ' ', 'Ж') || "
       "'\",\"article\":\"\",\"barcodes\":[]}');",
       message(text::invalid_product_card)},
      {"Cyrillic past the cap in characters",
       "INSERT INTO catalog VALUES (2, '{\"id\":2,\"name\":\"' || replace(printf('%131100s', ''), ' ', 'Ж') || "
       "'\",\"article\":\"\",\"barcodes\":[]}');",
       store_failure()},
      {"payload not UTF-8", "INSERT INTO catalog VALUES (2, CAST(X'7B226964223A322C226E616D65223A22C328227D' AS TEXT));",
       store_failure()},
      {"payload not a product", "INSERT INTO catalog VALUES (2, '{\"id\":2}');",
       message(text::unsupported_format)},
      {"stored card failing its check",
       "INSERT INTO catalog VALUES (2, '{\"id\":2,\"name\":\"n\",\"article\":\"\",\"barcodes\":[],"
       "\"reference_price_minor\":-5}');",
       message(text::invalid_product_card)},
      {"more than 50,000 rows",
       "WITH RECURSIVE n(x) AS (SELECT 2 UNION ALL SELECT x+1 FROM n WHERE x<50001) "
       "INSERT INTO catalog SELECT x, '{\"id\":'||x||',\"name\":\"n\",\"article\":\"\",\"barcodes\":[]}' FROM n;",
       message(text::local_catalog_too_many_products)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the fixture's account folder, so each case opens a new database.
    std::filesystem::remove_all(account_folder(15, 204));
    auto store = open();
    // Product 1 is stored through the store first, so the bad row sits beside a good one and alone
    // must fail the load.
    ASSERT_TRUE(replace_catalog(store, {sample_product(1)}, 1).has_value());
    RawDb(db_path()).exec(c.sql);
    const auto loaded = load_catalog(store);
    ASSERT_FALSE(loaded.has_value());
    EXPECT_EQ(loaded.error(), c.expected);
  }
}

TEST_F(CatalogTest, ReplacementWaitsForAWriterOnAnotherConnection) {
  auto store = open();
  RawDb other(db_path());
  // The write lock is taken before the thread starts, so replace_catalog meets it held; the test
  // expects the replacement to wait for the commit rather than fail at once.
  other.exec("BEGIN IMMEDIATE;");
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    other.exec("COMMIT;");
  });
  const auto replaced = replace_catalog(store, sample_catalog(10), 1);
  // Joined before the check, so the connection is committed and released on both paths.
  release.join();
  EXPECT_TRUE(replaced.has_value()) << replaced.error().display();
}

// A new store loads as an empty catalogue rather than as an error.
TEST_F(CatalogTest, EmptyTableLoadsAsAnEmptyCatalogue) {
  auto store = open();
  EXPECT_TRUE(load_catalog(store).value().empty());
}

}  // namespace
}  // namespace brovik
