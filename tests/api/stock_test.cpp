#include "api/stock.hpp"

#include <gtest/gtest.h>

#include "api/stand_in_fixture.hpp"
#include "api/texts.hpp"
#include "base/texts.hpp"

namespace brovik::api {
namespace {

class StockTest : public SignedInTest {
 protected:
  std::vector<std::string> stock_queries() {
    std::vector<std::string> out;
    for (const auto& r : service_.log())
      if (r.path == "/sb01/api/wms/stock/find") out.push_back(r.query);
    return out;
  }
  static std::vector<std::uint64_t> ids(std::uint64_t first, std::size_t count) {
    std::vector<std::uint64_t> out(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = first + i;
    return out;
  }
};

TEST_F(StockTest, RowsBecomeSnapshotsOfTheStoreAskedAbout) {
  service_.post("stock", R"({"warehouse_id":11,"rows":[
    {"product_id":100001,"stock":5,"reserved":null,"cell":{"warehouseId":11,"name":"A1","fullName":"Зал / A1"}},
    {"product_id":100002,"stock":null,"reserved":3,"cell":null},
    {"product_id":100003,"stock":-2,"reserved":1,"cell":{"warehouseId":1011,"name":"Ц-01","fullName":"Центральный"}},
    {"product_id":100004,"stock":0,"reserved":0,"cell":{"warehouseId":11,"name":"C2","fullName":null}},
    {"product_id":100005,"stock":7,"reserved":2,"cell":{"warehouseId":null,"name":"D","fullName":"Д"}}]})");
  const auto fetched = fetch_stock(*state_, 11, {100001, 100002, 100003, 100004, 100005, 999});
  ASSERT_TRUE(fetched) << fetched.error().display();
  EXPECT_EQ(fetched->scope, scope_);
  const std::uint64_t t = g_fixed_now;
  // No record for a product never stocked; a cell of another store is no place here; the
  // product the service does not know simply gets none.
  EXPECT_EQ(fetched->rows, (std::vector<Stock>{{100001, 5, 0, "Зал / A1", t},
                                               {100003, -2, 1, std::nullopt, t},
                                               {100004, 0, 0, "C2", t},
                                               {100005, 7, 2, std::nullopt, t}}));
  EXPECT_EQ(stock_queries(),
            std::vector<std::string>{"warehouseId=11&page=1&limit=500&count=false&productIds=100001&productIds=100002&"
                                     "productIds=100003&productIds=100004&productIds=100005&productIds=999"});
}

TEST_F(StockTest, TheRequestIsCheckedBeforeAnythingIsAsked) {
  struct Case {
    std::string_view name;
    std::uint64_t store;
    std::vector<std::uint64_t> products;
    bool refused;
  };
  const Case cases[] = {
      {"500 products", 11, ids(100001, 500), false},
      {"501 products", 11, ids(100001, 501), true},
      {"no product", 11, {}, true},
      {"product 0", 11, {100001, 0}, true},
      {"product above 2^63-1", 12, {9'223'372'036'854'775'808ULL}, true},
      {"a store of the account that is not its own", 13, {100001}, true},
      {"a store of another account", 21, {100001}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service_.forget_log();
    const auto fetched = fetch_stock(*state_, c.store, c.products);
    EXPECT_EQ(stock_queries().size(), c.refused ? 0u : 1u);
    if (c.refused) {
      ASSERT_FALSE(fetched);
      EXPECT_EQ(fetched.error(), SignInError::message(text::stock_request_refused));
    } else {
      ASSERT_TRUE(fetched) << fetched.error().display();
      EXPECT_LE(fetched->rows.size(), 300u);  // the account's catalogue holds 300 products
    }
    EXPECT_TRUE(state_->session.has_value());
  }
}

TEST_F(StockTest, AnAnswerThatDoesNotFitTheQuestionIsRefusedWhole) {
  const std::string long_cell(4097, 'x');
  struct Case {
    std::string_view name;
    std::string rows;
    std::optional<std::string_view> error;
  };
  const Case cases[] = {
      {"a product not asked for", R"([{"id":100001,"stock":1},{"id":100009,"stock":1}])", text::stock_answer_invalid},
      {"a product twice, the first without stock", R"([{"id":100001,"stock":null},{"id":100001,"stock":1}])",
       text::stock_answer_invalid},
      {"a location of 4097 bytes",
       R"([{"id":100001,"stock":1,"cell":{"warehouseId":11,"fullName":")" + long_cell + R"("}}])",
       text::stock_cell_invalid},
      {"a location of 4096 bytes",
       R"([{"id":100001,"stock":1,"cell":{"warehouseId":11,"fullName":")" + long_cell.substr(1) + R"("}}])",
       std::nullopt},
      {"a long location of another store is no location",
       R"([{"id":100001,"stock":1,"cell":{"warehouseId":12,"fullName":")" + long_cell + R"("}}])", std::nullopt},
      {"a row without its id", R"([{"stock":1}])", text::unsupported_format},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service_.knob(R"({"match":{"path":"/api/wms/stock/find"},"status":200,"body_json":{"rows":)" + c.rows + "}}");
    const auto fetched = fetch_stock(*state_, 11, {100001, 100002});
    if (c.error) {
      ASSERT_FALSE(fetched);
      EXPECT_EQ(fetched.error(), SignInError::message(*c.error));
    } else {
      EXPECT_TRUE(fetched) << fetched.error().display();
    }
    EXPECT_TRUE(state_->session.has_value());
  }
}

TEST_F(StockTest, AStockRefusalIsTheRightsTextOnlyForTheAccountStillSignedIn) {
  service_.knob(R"({"match":{"path":"/api/wms/stock/find"},"status":403})");
  const auto own = fetch_stock(*state_, 11, {100001});
  ASSERT_FALSE(own);
  EXPECT_EQ(own.error(), SignInError::message(text::no_stock_rights));
  EXPECT_TRUE(state_->session.has_value());

  // Meanwhile the token has come to name another account.
  service_.knob(R"([{"match":{"path":"/api/wms/stock/find"},"status":403},
                    {"match":{"path":"/auth/user"},"status":200,"body_json":{"userId":7005,"client":{"clientId":5002}}}])");
  const auto other = fetch_stock(*state_, 11, {100001});
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error(), SignInError::session_invalid());
  EXPECT_FALSE(state_->session.has_value());
}

TEST_F(StockTest, AUserWithoutStockRightsGetsTheRightsText) {
  ASSERT_TRUE(login_password(*state_, "viewer@brovik.test", Secret(std::string_view("brovik-viewer")), ""));
  const auto fetched = fetch_stock(*state_, 11, {100001});
  ASSERT_FALSE(fetched);
  EXPECT_EQ(fetched.error(), SignInError::message(text::no_stock_rights));
}

}  // namespace
}  // namespace brovik::api
