#include <gtest/gtest.h>

#include <string>

#include "api/account_records.hpp"
#include "api/reply_cases.hpp"
#include "base/texts.hpp"

namespace brovik::api {
namespace {

using testing::check_replies;
using testing::ReplyCase;
using testing::secret;

Tokens tokens(std::uint64_t access_in, std::uint64_t refresh_in) {
  return Tokens{secret("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiI0MiJ9.c2ln"), secret("r-6b1f0c2e9d"), access_in, refresh_in,
                "JWT"};
}

TEST(TokensReply, ReadsTheSignInAnswerAndRefusesEveryBreach) {
  check_replies<Tokens>({
      {"answer with unknown keys",
       R"({"accessToken":"eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiI0MiJ9.c2ln","refreshToken":"r-6b1f0c2e9d",
           "accessTokenExpiresIn":3600,"refreshTokenExpiresIn":2592000,"tokenType":"JWT",
           "issuedAt":"2026-01-10T10:00:00Z","user":{"id":42,"flags":[true,null]}})",
       tokens(3600, 2592000)},
      {"keys in another order",
       R"({"tokenType":"JWT","refreshTokenExpiresIn":2592000,"accessTokenExpiresIn":3600,
           "refreshToken":"r-6b1f0c2e9d","accessToken":"eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiI0MiJ9.c2ln"})",
       tokens(3600, 2592000)},
      {"array of five in table order",
       R"(["eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiI0MiJ9.c2ln","r-6b1f0c2e9d",3600,2592000,"JWT"])", tokens(3600, 2592000)},
      {"largest lifetime",
       R"(["eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiI0MiJ9.c2ln","r-6b1f0c2e9d",18446744073709551615,0,"JWT"])",
       tokens(18446744073709551615ULL, 0)},
      {"white space around", " \r\n\t[\"eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiI0MiJ9.c2ln\",\"r-6b1f0c2e9d\",3600,2592000,\"JWT\"]\n",
       tokens(3600, 2592000)},
      {"array of four", R"(["a","r",3600,2592000])", std::nullopt},
      {"array of six", R"(["a","r",3600,2592000,"JWT",null])", std::nullopt},
      {"lifetime one above the largest", R"(["a","r",18446744073709551616,0,"JWT"])", std::nullopt},
      {"lifetime with a fraction", R"(["a","r",3600.0,0,"JWT"])", std::nullopt},
      {"lifetime with an exponent", R"(["a","r",36e2,0,"JWT"])", std::nullopt},
      {"negative lifetime", R"(["a","r",-1,0,"JWT"])", std::nullopt},
      {"minus zero", R"(["a","r",-0,0,"JWT"])", std::nullopt},
      {"lifetime as text", R"(["a","r","3600",0,"JWT"])", std::nullopt},
      {"token type missing",
       R"({"accessToken":"a","refreshToken":"r","accessTokenExpiresIn":1,"refreshTokenExpiresIn":1})", std::nullopt},
      {"token type null",
       R"({"accessToken":"a","refreshToken":"r","accessTokenExpiresIn":1,"refreshTokenExpiresIn":1,"tokenType":null})",
       std::nullopt},
      {"access token twice",
       R"({"accessToken":"a","accessToken":"a","refreshToken":"r","accessTokenExpiresIn":1,
           "refreshTokenExpiresIn":1,"tokenType":"JWT"})",
       std::nullopt},
      {"token as a number", R"([7,"r",1,1,"JWT"])", std::nullopt},
      {"text behind the answer", R"(["a","r",1,1,"JWT"] x)", std::nullopt},
      {"two answers", R"(["a","r",1,1,"JWT"]["a","r",1,1,"JWT"])", std::nullopt},
      {"an error page", "<html><body>502 Bad Gateway</body></html>", std::nullopt},
      {"empty body", "", std::nullopt},
      {"invalid UTF-8 in a token", "[\"a\xC3\x28\",\"r\",1,1,\"JWT\"]", std::nullopt},
  });
}

// A signed-in user as the service describes them; the scope keys stand beside "userId".
User cashier(EmployeeScope scope) {
  User u;
  u.user_id = 42;
  u.roles = {"ROLE_SELLER", "ROLE_CASHIER"};
  u.client.client_id = 7;
  u.client.client_organizations = {{11, OrganizationInfo{"7701234567"}}, {12, std::nullopt}};
  u.client.host = Host{"https://cabinet.brovik.ru/"};
  u.scope = std::move(scope);
  return u;
}

User bare_user(std::vector<std::string> roles = {}) {
  User u;
  u.user_id = 42;
  u.roles = std::move(roles);
  u.client.client_id = 7;
  return u;
}

TEST(UserReply, TakesTheEmployeeScopeFromTheKeysBesideTheUser) {
  constexpr std::string_view kClient =
      R"("client":{"clientId":7,"name":"ИП Петров","clientOrganizations":[{"id":11,"organization":{"inn":"7701234567","kpp":null}},{"id":12,"organization":null}],"host":{"name":"https://cabinet.brovik.ru/","port":443}})";
  const auto body = [&](std::string_view rest) {
    return std::string(R"({"userId":42,"roles":["ROLE_SELLER","ROLE_CASHIER"],)") + std::string(kClient) +
           std::string(rest) + "}";
  };
  const std::string with_sets = body(R"(,"email":"kassa@example.ru","organizationIds":[3,3,5],"warehouseIds":null,"settings":{"theme":{"dark":true}})");
  const std::string restricted = body(R"(,"warehouseIds":[7,5],"department":"Зал 1")");
  const std::string unrestricted = body("");
  const std::string brands_twice = body(R"(,"brandIds":[1],"brandIds":[1])");
  const std::string null_then_list = body(R"(,"brandIds":null,"brandIds":[1])");
  const std::string negative = body(R"(,"warehouseIds":[5,-7])");
  const std::string as_text = body(R"(,"organizationIds":"3")");
  const std::string fraction = body(R"(,"brandIds":[1.0])");
  const std::string object = body(R"(,"brandIds":{"1":true})");
  check_replies<User>({
      {"repeats collapse, null and missing are unrestricted", with_sets,
       cashier({std::set<std::uint64_t>{3, 5}, std::nullopt, std::nullopt})},
      {"warehouse dimension only", restricted, cashier({std::nullopt, std::set<std::uint64_t>{5, 7}, std::nullopt})},
      {"no scope keys", unrestricted, cashier({})},
      {"empty list admits nothing", R"({"userId":42,"client":{"clientId":7},"brandIds":[]})",
       [] {
         auto u = bare_user();
         u.scope.brand_ids.emplace();
         return u;
       }()},
      {"scope key written with escapes", R"({"userId":42,"client":{"clientId":7},"\u0062randIds":[3]})",
       [] {
         auto u = bare_user();
         u.scope.brand_ids = std::set<std::uint64_t>{3};
         return u;
       }()},
      {"scope key twice", brands_twice, std::nullopt},
      {"scope key twice after a null", null_then_list, std::nullopt},
      {"negative warehouse", negative, std::nullopt},
      {"scope as text", as_text, std::nullopt},
      {"scope with a fraction", fraction, std::nullopt},
      {"scope as an object", object, std::nullopt},
  });
}

TEST(UserReply, DefaultsItsRolesAndRefusesEveryOtherGap) {
  check_replies<User>({
      {"roles missing read as none", R"({"client":{"clientId":7},"userId":42})", bare_user()},
      {"user id written with escapes", R"({"\u0075serId":42,"client":{"clientId":7}})", bare_user()},
      {"account without organisations or host", R"({"userId":42,"roles":[],"client":{"clientId":7}})", bare_user()},
      {"account in its array form", R"({"userId":42,"roles":["ROLE_CASHIER"],"client":[7,[[11,[null]]],["https://c.brovik.ru"]]})",
       [] {
         auto u = bare_user({"ROLE_CASHIER"});
         u.client.client_organizations = {{11, OrganizationInfo{}}};
         u.client.host = Host{"https://c.brovik.ru"};
         return u;
       }()},
      {"unknown key holding any value", R"({"userId":42,"client":{"clientId":7},"x":[{"a":[1,{"b":null}]},"y"]})",
       bare_user()},
      {"roles null", R"({"userId":42,"roles":null,"client":{"clientId":7}})", std::nullopt},
      {"role that is no text", R"({"userId":42,"roles":["ROLE_CASHIER",1],"client":{"clientId":7}})", std::nullopt},
      {"as an array", R"([42,[],{"clientId":7}])", std::nullopt},
      {"user id in another letter case", R"({"UserId":42,"client":{"clientId":7}})", std::nullopt},
      {"user id twice", R"({"userId":42,"userId":42,"client":{"clientId":7}})", std::nullopt},
      {"roles twice", R"({"userId":42,"roles":[],"roles":[],"client":{"clientId":7}})", std::nullopt},
      {"client twice", R"({"userId":42,"client":{"clientId":7},"client":{"clientId":7}})", std::nullopt},
      {"client missing", R"({"userId":42,"roles":[]})", std::nullopt},
      {"account id missing", R"({"userId":42,"client":{"clientOrganizations":[]}})", std::nullopt},
      {"account organisations null", R"({"userId":42,"client":{"clientId":7,"clientOrganizations":null}})",
       std::nullopt},
      {"account host without name", R"({"userId":42,"client":{"clientId":7,"host":{}}})", std::nullopt},
      {"host of an empty array", R"({"userId":42,"client":{"clientId":7,"host":[]}})", std::nullopt},
      {"organisation without id", R"({"userId":42,"client":{"clientId":7,"clientOrganizations":[{"organization":null}]}})",
       std::nullopt},
      {"organisation's INN as a number",
       R"({"userId":42,"client":{"clientId":7,"clientOrganizations":[{"id":1,"organization":{"inn":7701234567}}]}})",
       std::nullopt},
      {"malformed unknown value", R"({"userId":42,"client":{"clientId":7},"x":[1,]})", std::nullopt},
  });
}

// The keys beside the user's own are read whole as JSON values, so they obey the nesting
// budget; elsewhere a skipped value may nest to any depth.
TEST(UserReply, ValuesBesideTheUserObeyTheNestingBudget) {
  const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  const auto user_with = [&](int depth) {
    return R"({"userId":42,"client":{"clientId":7},"x":)" + nested(depth) + "}";
  };
  // The user's object is the first level.
  EXPECT_TRUE(read_reply<User>(user_with(126)).has_value());
  EXPECT_FALSE(read_reply<User>(user_with(127)).has_value());
  const std::string skipped = R"({"clientId":7,"x":)" + nested(1000) + "}";
  EXPECT_TRUE(read_reply<Cabinet>(skipped).has_value());
}

TEST(ApplicationDataReply, ReadsTheAccountWithItsWarehousesAndLabels) {
  using json::JsonNumber;
  using json::JsonValue;
  ApplicationData labelled;
  labelled.user = bare_user({"ROLE_CASHIER"});
  labelled.warehouses = {Warehouse{std::vector<std::uint64_t>{11, 11}, 12, 501, "Магазин на Ленина", "RETAIL", false, 7},
                         Warehouse{std::nullopt, std::nullopt, 502, std::nullopt, std::nullopt, true, std::nullopt}};
  labelled.labels = std::vector<JsonValue>{JsonValue(JsonNumber{}), JsonValue("x"), JsonValue(JsonValue::Object{})};
  ApplicationData unlabelled = labelled;
  unlabelled.labels.reset();
  ApplicationData empty_labels = labelled;
  empty_labels.labels.emplace();

  constexpr std::string_view kUser = R"({"userId":42,"roles":["ROLE_CASHIER"],"client":{"clientId":7}})";
  constexpr std::string_view kWarehouses =
      R"([{"organizationIds":[11,11],"fboOrganizationId":12,"id":501,"name":"Магазин на Ленина","service":"RETAIL","deleted":false,"clientId":7,"address":{"city":"Пермь"}},{"id":502,"deleted":true}])";
  const auto object = [&](std::string_view labels) {
    return R"({"user":)" + std::string(kUser) + R"(,"warehouses":)" + std::string(kWarehouses) + std::string(labels) + "}";
  };
  const auto array = [&](std::string_view rest) {
    return "[" + std::string(kUser) + "," + std::string(kWarehouses) + std::string(rest) + "]";
  };
  const std::string with_labels = object(R"(,"labels":[0,"x",{}],"features":{"retail":true})");
  const std::string no_labels = object("");
  const std::string null_labels = object(R"(,"labels":null)");
  const std::string zero_labels = object(R"(,"labels":[])");
  const std::string labels_twice = object(R"(,"labels":null,"labels":[])");
  const std::string labels_object = object(R"(,"labels":{})");
  const std::string array_of_two = array("");
  const std::string array_of_three = array(R"(,[0,"x",{}])");
  const std::string array_of_four = array(R"(,null,null)");
  const std::string user_as_array = R"([[42,[],{"clientId":7}],[]])";
  const std::string no_warehouses = R"({"user":)" + std::string(kUser) + "}";
  const std::string bad_label = object(R"(,"labels":[{"a":}])");
  check_replies<ApplicationData>({
      {"object with labels and unknown keys", with_labels, labelled},
      {"labels missing", no_labels, unlabelled},
      {"labels null", null_labels, unlabelled},
      {"labels empty", zero_labels, empty_labels},
      {"array ending after the warehouses", array_of_two, unlabelled},
      {"array of three", array_of_three, labelled},
      {"array of one", "[" + std::string(kUser) + "]", std::nullopt},
      {"array of four", array_of_four, std::nullopt},
      {"user as an array inside the array form", user_as_array, std::nullopt},
      {"warehouses missing", no_warehouses, std::nullopt},
      {"labels twice", labels_twice, std::nullopt},
      {"labels as an object", labels_object, std::nullopt},
      {"malformed label", bad_label, std::nullopt},
  });
}

TEST(WarehouseReply, DefaultsAndRefusals) {
  const Warehouse only_id{std::nullopt, std::nullopt, 501, std::nullopt, std::nullopt, false, std::nullopt};
  check_replies<Warehouse>({
      {"only its id", R"({"id":501})", only_id},
      {"nulls everywhere they are allowed",
       R"({"organizationIds":null,"fboOrganizationId":null,"id":501,"name":null,"service":null,"clientId":null})",
       only_id},
      {"array of seven", R"([null,null,501,null,null,false,null])", only_id},
      {"array of six", R"([null,null,501,null,null,false])", std::nullopt},
      {"deleted null", R"({"id":501,"deleted":null})", std::nullopt},
      {"deleted as a number", R"({"id":501,"deleted":0})", std::nullopt},
      {"id missing", R"({"name":"Склад"})", std::nullopt},
      {"id null", R"({"id":null})", std::nullopt},
      {"organisation id as text", R"({"id":501,"organizationIds":["11"]})", std::nullopt},
      {"name twice", R"({"id":501,"name":null,"name":"Склад"})", std::nullopt},
  });
}

TEST(SubmissionReplies, CapabilitiesAndConfirmation) {
  check_replies<Capabilities>({
      {"the service's settings", R"({"version":1,"currency":"RUB","csrfToken":"3f7c-9a1b-44d2-8e6f","limits":{"lines":500}})",
       Capabilities{1, "RUB", secret("3f7c-9a1b-44d2-8e6f")}},
      {"largest version", R"([4294967295,"RUB","t"])", Capabilities{4294967295U, "RUB", secret("t")}},
      {"version one above", R"([4294967296,"RUB","t"])", std::nullopt},
      {"token missing", R"({"version":1,"currency":"RUB"})", std::nullopt},
      {"token null", R"({"version":1,"currency":"RUB","csrfToken":null})", std::nullopt},
  });
  check_replies<Confirmation>({
      {"order created", R"({"operationId":"0123456789abcdef0123456789abcdef","orderId":880011,"status":"NEW"})",
       Confirmation{"0123456789abcdef0123456789abcdef", 880011}},
      {"array form", R"(["0123456789abcdef0123456789abcdef",0])", Confirmation{"0123456789abcdef0123456789abcdef", 0}},
      {"negative order", R"({"operationId":"x","orderId":-5})", std::nullopt},
      {"fractional order", R"({"operationId":"x","orderId":5.5})", std::nullopt},
      {"order as text", R"({"operationId":"x","orderId":"5"})", std::nullopt},
      {"operation missing", R"({"orderId":5})", std::nullopt},
  });
}

TEST(ReplyReading, RefusesABodyOverTheCapUnread) {
  // A well-formed answer one byte over 8 MiB: refused for its size alone, with the size text.
  const std::string head = R"({"operationId":"x","orderId":5,"pad":")";
  std::string body = head + std::string(kMaxResponseBytes - head.size() - 2, 'a') + "\"}";
  ASSERT_EQ(body.size(), kMaxResponseBytes);
  EXPECT_TRUE(read_reply<Confirmation>(body).has_value());
  body.insert(head.size(), "a");
  auto got = read_reply<Confirmation>(body);
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error(), SignInError::message("Ответ Brovik превышает допустимый размер."));
}

}  // namespace
}  // namespace brovik::api
