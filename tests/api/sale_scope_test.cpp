#include "api/sale_scope.hpp"

#include <gtest/gtest.h>

#include <string>

#include "api/reply.hpp"

namespace brovik::api {
namespace {

ApplicationData data_from(const std::string& text) { return read_reply<ApplicationData>(text).value(); }

std::string user_json(std::string_view roles = R"(["USER"])", std::string_view scope = "") {
  return R"({"userId":42,"roles":)" + std::string(roles) +
         R"(,"client":{"clientId":7,"clientOrganizations":[{"id":301,"organization":{"inn":"7707083893"}},)"
         R"({"id":303,"organization":{"inn":null}},{"id":304,"organization":null}]})" +
         std::string(scope) + "}";
}

std::string label(std::string_view type, std::string_view width = "58") {
  return R"({"id":1,"name":"L","width":)" + std::string(width) + R"(,"height":40,"type":)" + std::string(type) +
         R"(,"elements":[{"type":"TEXT","text":"${product.name}","row":1,"params":"{}"}]})";
}

TEST(SaleScope, KeepsOnlyTheAccountsOwnStoresInOrder) {
  const std::string warehouses =
      R"([{"id":11,"service":"NONE","clientId":7},{"id":12,"clientId":7},{"id":13,"fboOrganizationId":301,"clientId":7},)"
      R"({"id":14,"deleted":true,"clientId":7},{"id":15,"service":"FBS","clientId":7},{"id":16,"clientId":8},)"
      R"({"id":17},{"id":0,"clientId":7},{"id":9223372036854775808,"clientId":7},{"id":18,"service":"none","clientId":7}])";
  const SaleScope scope = build_sale_scope(data_from(R"({"user":)" + user_json() + R"(,"warehouses":)" + warehouses + "}"), 99);
  std::vector<std::uint64_t> ids;
  for (const auto& w : scope.warehouses) ids.push_back(w.id);
  EXPECT_EQ(ids, (std::vector<std::uint64_t>{11, 12}));
  EXPECT_EQ(scope.client_id, 7u);
  EXPECT_EQ(scope.user_id, 42u);
  EXPECT_EQ(scope.expires_at, 99u);
  EXPECT_EQ(scope.organizations.size(), 3u);
}

TEST(SaleScope, CashierRoles) {
  struct Case {
    std::string_view name;
    std::vector<std::string> roles;
    bool cashier;
  };
  const Case cases[] = {
      {"none", {}, false},
      {"USER", {"USER"}, true},
      {"WAREHOUSE alone", {"WAREHOUSE"}, true},
      {"API", {"API"}, true},
      {"ADMIN", {"ADMIN"}, true},
      {"USER with FULFILLMENT_CLIENT", {"USER", "FULFILLMENT_CLIENT"}, false},
      {"FULFILLMENT_CLIENT first", {"FULFILLMENT_CLIENT", "ADMIN"}, false},
      {"lower case", {"user"}, false},
      {"other", {"MANAGER"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(has_cashier_role(c.roles), c.cashier);
  }
}

TEST(SaleScope, KeepsValidProductTemplatesOfTheFirst200Entries) {
  const auto kept_of = [](const std::string& labels) {
    return build_sale_scope(data_from(R"({"user":)" + user_json() + R"(,"warehouses":[],"labels":)" + labels + "}"), 1)
        .label_templates.size();
  };
  EXPECT_EQ(kept_of("[" + label(R"("PRODUCT")") + "]"), 1u);
  EXPECT_EQ(kept_of("[" + label(R"(["CLOTHES","PRODUCT"])") + "]"), 1u);
  EXPECT_EQ(kept_of("[" + label(R"("product")") + "]"), 0u);
  EXPECT_EQ(kept_of("[" + label(R"("BOX")") + "]"), 0u);
  EXPECT_EQ(kept_of("[" + label(R"("PRODUCT")", "9.99") + "]"), 0u);  // fails validation
  EXPECT_EQ(kept_of(R"([5,"PRODUCT",null])"), 0u);
  EXPECT_EQ(kept_of("null"), 0u);

  const auto many = [](std::size_t bad_first, std::size_t good) {
    std::string list = "[";
    for (std::size_t i = 0; i < bad_first + good; ++i) {
      if (i > 0) list += ",";
      list += i < bad_first ? label(R"("BOX")") : label(R"("PRODUCT")");
    }
    return list + "]";
  };
  EXPECT_EQ(kept_of(many(199, 5)), 1u);  // only entry 200 of these is looked at
  EXPECT_EQ(kept_of(many(0, 150)), 100u);
}

// An intent every test of the sale admits; each case changes one thing.
Intent admitted() {
  Intent intent;
  intent.client_id = 7;
  intent.user_id = 42;
  intent.warehouse_id = 11;
  intent.organization_id = 301;
  intent.seller_inn = "7707083893";
  CartLine line;
  line.product.id = 1;
  line.product.details.brand_id = 40001;
  line.quantity = 1;
  intent.draft.lines.push_back(line);
  return intent;
}

SaleScope scope_with(std::string_view employee_scope = "", std::string_view store_orgs = "[301,302]",
                     std::string_view roles = R"(["USER"])") {
  const std::string warehouses = R"([{"id":11,"organizationIds":)" + std::string(store_orgs) +
                                 R"(,"clientId":7},{"id":11,"organizationIds":[303],"clientId":7}])";
  return build_sale_scope(
      data_from(R"({"user":)" + user_json(roles, employee_scope) + R"(,"warehouses":)" + warehouses + "}"), 1000);
}

TEST(SaleScope, PermitsASaleOnlyWhenEveryTestHolds) {
  struct Case {
    std::string_view name;
    SaleScope scope;
    Intent intent;
    std::uint64_t now;
    bool permitted;
  };
  const auto with = [](auto change) {
    Intent i = admitted();
    change(i);
    return i;
  };
  const Case cases[] = {
      {"every test holds", scope_with(), admitted(), 999, true},
      {"no cashier role", scope_with("", "[301]", R"(["FULFILLMENT_CLIENT","USER"])"), admitted(), 999, false},
      {"another user", scope_with(), with([](Intent& i) { i.user_id = 43; }), 999, false},
      {"another account", scope_with(), with([](Intent& i) { i.client_id = 8; }), 999, false},
      {"one second before expiry", scope_with(), admitted(), 999, true},
      {"at expiry", scope_with(), admitted(), 1000, false},
      {"clock before 1970", scope_with(), admitted(), UINT64_MAX, false},
      {"store not in scope", scope_with(), with([](Intent& i) { i.warehouse_id = 12; }), 999, false},
      {"organisation not of the store", scope_with(), with([](Intent& i) { i.organization_id = 304; }), 999, false},
      {"store with empty organisation list admits any", scope_with("", "[]"), admitted(), 999, true},
      {"employee stores exclude it", scope_with(R"(,"warehouseIds":[12])"), admitted(), 999, false},
      {"employee stores empty", scope_with(R"(,"warehouseIds":[])"), admitted(), 999, false},
      {"employee stores include it", scope_with(R"(,"warehouseIds":[11])"), admitted(), 999, true},
      {"employee organisations empty", scope_with(R"(,"organizationIds":[])"), admitted(), 999, false},
      {"employee organisations empty, no lines", scope_with(R"(,"organizationIds":[])"),
       with([](Intent& i) { i.draft.lines.clear(); }), 999, true},
      {"brand outside the employee's", scope_with(R"(,"brandIds":[40002])"), admitted(), 999, false},
      {"brand within the employee's", scope_with(R"(,"brandIds":[40001])"), admitted(), 999, true},
      {"product without brand", scope_with(R"(,"brandIds":[40001])"),
       with([](Intent& i) { i.draft.lines[0].product.details.brand_id.reset(); }), 999, false},
      {"INN differs", scope_with(), with([](Intent& i) { i.seller_inn = "7707083894"; }), 999, false},
      {"organisation INN null", scope_with("", "[]"),
       with([](Intent& i) { i.organization_id = 303; i.seller_inn = ""; }), 999, false},
      {"organisation without details", scope_with("", "[]"),
       with([](Intent& i) { i.organization_id = 304; i.seller_inn = ""; }), 999, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(session_permits_sale_at(c.scope, c.intent, c.now), c.permitted);
  }
}

}  // namespace
}  // namespace brovik::api
