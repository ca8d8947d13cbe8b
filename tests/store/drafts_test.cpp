#include "store/drafts.hpp"

#include <gtest/gtest.h>

#include "base/texts.hpp"
#include "model/json/json.hpp"
#include "model/texts.hpp"
#include "road_fixture.hpp"
#include "store/texts.hpp"
#include "store_fixture.hpp"

namespace brovik {
namespace {

using testing::RawDb;
using testing::road_lines;
using testing::road_product;

constexpr std::int64_t kStore = 7;

std::vector<CartLine> numbered_lines(std::size_t n) {
  std::vector<CartLine> lines;
  for (std::size_t i = 0; i < n; ++i) lines.push_back({road_product(100 + i, "Товар", 100), 1});
  return lines;
}

TEST(ValidateCart, RefusesWhatAStoredCartMustNotHold) {
  auto with_quantity = [](std::uint32_t q) {
    auto lines = road_lines();
    lines[1].quantity = q;
    return lines;
  };
  auto invalid_card = road_lines();
  invalid_card[1].product.id = 0;
  auto repeated = road_lines();
  repeated[1].product.id = repeated[0].product.id;
  struct Case {
    const char* name;
    std::int64_t store_id;
    std::vector<CartLine> lines;
    std::string_view error;  // empty: passes
  };
  const Case cases[] = {
      {"empty cart", kStore, {}, ""},
      {"store id 0", 0, {}, text::store_cart_invalid},
      {"negative store id", -1, road_lines(), text::store_cart_invalid},
      {"500 lines", kStore, numbered_lines(500), ""},
      {"501 lines", kStore, numbered_lines(501), text::store_cart_invalid},
      {"quantity 1", kStore, with_quantity(1), ""},
      {"quantity 9999", kStore, with_quantity(9999), ""},
      {"quantity 0", kStore, with_quantity(0), text::cart_line_quantity_invalid},
      {"quantity 10000", kStore, with_quantity(10000), text::cart_line_quantity_invalid},
      {"one product on two lines", kStore, repeated, text::cart_line_quantity_invalid},
      {"invalid product card", kStore, invalid_card, text::invalid_product_card},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = validate_cart(c.store_id, c.lines);
    EXPECT_EQ(r.has_value() ? std::string_view() : std::string_view(r.error()), c.error);
  }
}

class DraftsTest : public testing::StoreTest {
 protected:
  void SetUp() override { store_.emplace(open()); }
  LocalStore& store() { return *store_; }
  // A customer of the store; its id is 1 in a fresh file.
  Customer stored_customer() {
    RawDb(db_path()).exec("INSERT INTO customers(name,phone,email) VALUES('Анна','+79990000000','a@example.ru')");
    return {1, "Анна", "+79990000000", "a@example.ru"};
  }
  std::optional<LocalStore> store_;
};

TEST_F(DraftsTest, StoreWithoutDraftHasEmptyCart) {
  const auto draft = load_draft(store(), kStore);
  ASSERT_TRUE(draft) << draft.error().display();
  EXPECT_EQ(*draft, Draft{});
  const auto no_store = load_draft(store(), 0);
  ASSERT_FALSE(no_store);
  EXPECT_EQ(no_store.error(), SignInError::message(text::store_cart_invalid));
}

TEST_F(DraftsTest, SavedCartWithCustomerReadsBack) {
  const Customer anna = stored_customer();
  ASSERT_TRUE(save_draft(store(), kStore, road_lines(), anna));
  const auto draft = load_draft(store(), kStore);
  ASSERT_TRUE(draft) << draft.error().display();
  EXPECT_EQ(*draft, (Draft{road_lines(), anna}));
  // Saving again replaces the cart of the store; other stores keep theirs.
  ASSERT_TRUE(save_draft(store(), kStore, {}, std::nullopt));
  ASSERT_TRUE(save_draft(store(), kStore + 1, road_lines(), std::nullopt));
  EXPECT_EQ(load_draft(store(), kStore).value(), Draft{});
  EXPECT_EQ(load_draft(store(), kStore + 1)->lines, road_lines());
}

TEST_F(DraftsTest, CustomerMustBeValidAndOfThisStore) {
  ASSERT_TRUE(save_draft(store(), kStore, road_lines(), std::nullopt));
  const Customer anna = stored_customer();
  Customer blank = anna;
  blank.name = "  ";
  Customer unknown = anna;
  unknown.id = 2;
  Customer id_zero = anna;
  id_zero.id = 0;
  const std::pair<Customer, std::string_view> cases[] = {
      {blank, text::invalid_customer},
      {unknown, text::customer_not_in_store},
      {id_zero, text::customer_not_in_store},
  };
  for (const auto& [customer, error] : cases) {
    SCOPED_TRACE(customer.id);
    const auto r = save_draft(store(), kStore, {}, customer);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), SignInError::message(error));
  }
  EXPECT_EQ(load_draft(store(), kStore).value(), (Draft{road_lines(), std::nullopt}));
}

TEST_F(DraftsTest, InvalidCartIsNotSaved) {
  auto lines = road_lines();
  lines[0].quantity = 0;
  const auto r = save_draft(store(), kStore, lines, std::nullopt);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), SignInError::message(text::cart_line_quantity_invalid));
  EXPECT_EQ(RawDb(db_path()).integer("SELECT COUNT(*) FROM drafts"), 0);
}

TEST_F(DraftsTest, EveryDraftIsFrozenWhileACheckoutIsActive) {
  ASSERT_TRUE(save_draft(store(), kStore, road_lines(), std::nullopt));
  RawDb raw(db_path());
  // Any phase but the two final ones is active, an unknown one too.
  const std::pair<std::string_view, bool> phases[] = {
      {"Prepared", true}, {"Paid", true},     {"FiscalPending", true},
      {"Bogus", true},    {"Complete", false}, {"Canceled", false},
  };
  for (const auto& [phase, frozen] : phases) {
    SCOPED_TRACE(phase);
    raw.exec("DELETE FROM checkouts");
    raw.exec("INSERT INTO checkouts VALUES('0123456789abcdef0123456789abcdef',7,'" + std::string(phase) + "','{}')");
    for (const std::int64_t store_id : {kStore, kStore + 1}) {
      const auto r = save_draft(store(), store_id, {}, std::nullopt);
      EXPECT_EQ(r.has_value(), !frozen);
      if (!r) {
        EXPECT_EQ(r.error(), SignInError::message(text::draft_frozen_by_checkout));
      }
    }
    if (frozen) {
      EXPECT_EQ(load_draft(store(), kStore)->lines, road_lines());
    }
  }
}

TEST_F(DraftsTest, StoredDraftIsCheckedWhenRead) {
  RawDb raw(db_path());
  auto zero = road_lines();
  zero[0].quantity = 0;
  const std::string zero_quantity = json::to_json(Draft{zero, std::nullopt}).value();
  const std::string blank_customer =
      json::to_json(Draft{road_lines(), Customer{1, " ", "", ""}}).value();
  struct Case {
    const char* name;
    std::string payload_sql;
    std::string_view error;
  };
  const Case cases[] = {
      {"not JSON", "'{\"lines\":['", text::unsupported_format},
      {"not a draft", "'{\"customer\":null}'", text::unsupported_format},
      {"a blob", "x'7b7d'", text::store_failure},
      {"quantity 0", "'" + zero_quantity + "'", text::cart_line_quantity_invalid},
      {"invalid customer", "'" + blank_customer + "'", text::invalid_customer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    raw.exec("INSERT OR REPLACE INTO drafts VALUES(7," + c.payload_sql + ")");
    const auto r = load_draft(store(), kStore);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), SignInError::message(c.error));
  }
  // Another spelling of the same records is the same cart.
  raw.exec("INSERT OR REPLACE INTO drafts VALUES(7,' { \"customer\" : null , \"lines\" : [ ] , \"extra\" : 1 } ')");
  EXPECT_EQ(load_draft(store(), kStore).value(), Draft{});
}

TEST_F(DraftsTest, DeleteDraftCountsTheRowItRemoved) {
  ASSERT_TRUE(save_draft(store(), kStore, road_lines(), std::nullopt));
  EXPECT_EQ(delete_draft(store().connection(), kStore).value(), 1);
  EXPECT_EQ(delete_draft(store().connection(), kStore).value(), 0);
  EXPECT_EQ(load_draft(store(), kStore).value(), Draft{});
}

}  // namespace
}  // namespace brovik
