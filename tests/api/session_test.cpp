#include "api/session.hpp"

#include <gtest/gtest.h>

#include "api/account.hpp"
#include "api/sign_in.hpp"
#include "api/stand_in_fixture.hpp"
#include "api/texts.hpp"
#include "base/texts.hpp"
#include "platform/clock.hpp"

namespace brovik::api {
namespace {

class SessionTest : public StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    auto scope = login_password(*state_, "demo@brovik.test", Secret(std::string_view("brovik-demo")), "");
    ASSERT_TRUE(scope.has_value()) << scope.error().display();
    service_.forget_log();
  }
  std::size_t renewals() {
    std::size_t n = 0;
    for (const auto& r : service_.log()) n += r.path == "/auth/jwt/refresh";
    return n;
  }
};

TEST_F(SessionTest, RenewsAtExactly120SecondsLeftAndNotBefore) {
  AuthSession& session = *state_->session;
  g_fixed_now = platform::unix_now_secs();
  state_->clock = &fixed_clock;
  const std::string old_access(session.access_token.view());
  const std::string old_base = session.base_url;
  const auto old_scope = session.scope;

  session.access_expires = g_fixed_now + 121;
  ASSERT_TRUE(refresh_session(*state_, session).has_value());
  EXPECT_EQ(renewals(), 0u);
  EXPECT_EQ(session.access_token.view(), old_access);

  session.access_expires = g_fixed_now + 120;
  auto renewed = refresh_session(*state_, session);
  ASSERT_TRUE(renewed.has_value()) << renewed.error().display();
  const auto log = service_.log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].method, "POST");
  EXPECT_EQ(log[0].header("Authorization"), std::nullopt);
  EXPECT_EQ(log[0].header("Content-Type"), "application/json");
  EXPECT_NE(session.access_token.view(), old_access);
  EXPECT_EQ(session.access_expires, g_fixed_now + 3600);
  EXPECT_EQ(session.base_url, old_base);
  EXPECT_EQ(session.scope, old_scope);
}

TEST_F(SessionTest, RenewalRefusalsTellARejectedSessionFromAPassingFault) {
  struct Case {
    int status;
    std::optional<std::string_view> text;  // none: SessionInvalid
  };
  const Case cases[] = {{400, std::nullopt}, {401, std::nullopt}, {403, std::nullopt},
                        {402, text::renewal_refused}, {404, text::renewal_refused}, {500, text::renewal_refused}};
  AuthSession& session = *state_->session;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    service_.knob(R"({"match":{"path":"/auth/jwt/refresh"},"status":)" + std::to_string(c.status) + "}");
    session.access_expires = 0;
    auto got = refresh_session(*state_, session);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error(), c.text ? SignInError::message(*c.text) : SignInError::session_invalid());
  }
  service_.knob(R"({"match":{"path":"/auth/jwt/refresh"},"action":"drop"})");
  auto dropped = refresh_session(*state_, session);
  ASSERT_FALSE(dropped.has_value());
  EXPECT_EQ(dropped.error().display(), text::auth_server_unreachable);
}

TEST_F(SessionTest, AnExpiredRefreshTokenSendsNothing) {
  AuthSession& session = *state_->session;
  session.access_expires = 0;
  session.refresh_expires = platform::unix_now_secs();
  EXPECT_EQ(refresh_session(*state_, session).error(), SignInError::session_invalid());
  EXPECT_EQ(renewals(), 0u);
}

// Every answer's body goes through one cap of 8,388,608 bytes, whether or not the answer
// declares its length.
TEST_F(SessionTest, AnswersAreReadUpTo8MiBAndRefusedOneByteOver) {
  struct Case {
    std::string_view framing;
    std::size_t size;
    bool read;
  };
  const Case cases[] = {{"length", 8'388'608, true},
                        {"length", 8'388'609, false},
                        {"chunked", 8'388'608, true},
                        {"chunked", 8'388'609, false},
                        {"close", 8'388'609, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.framing) + " " + std::to_string(c.size));
    service_.knob(R"({"match":{"path":"/auth/user"},"pad_to":)" + std::to_string(c.size) + R"(,"framing":")" +
                  std::string(c.framing) + R"("})");
    auto user = fetch_user(*state_->client, *state_->session);
    if (c.read) {
      ASSERT_TRUE(user.has_value()) << user.error().display();
      EXPECT_EQ(user->user_id, 7001u);
    } else {
      ASSERT_FALSE(user.has_value());
      EXPECT_EQ(user.error().display(), "Ответ Brovik превышает допустимый размер.");
    }
  }
  // A body that breaks off after its status: unreadable, not "no connection".
  service_.knob(R"({"match":{"path":"/auth/user"},"drop_after_bytes":10,"times":2})");
  auto cut = fetch_user(*state_->client, *state_->session);
  ASSERT_FALSE(cut.has_value());
  EXPECT_EQ(cut.error().display(), text::reply_unreadable);
}

TEST_F(SessionTest, OperationStatusesMapToTheirSentences) {
  struct Case {
    std::string_view knob;
    std::string_view text;
  };
  const Case cases[] = {
      {R"({"match":{"path":"/auth/user"},"status":401})", text::session_invalid},
      {R"({"match":{"path":"/auth/user"},"status":403})", text::session_invalid},
      {R"({"match":{"path":"/auth/user"},"status":302,"headers":{"Location":"https://127.0.0.1:9/"}})",
       text::operation_not_confirmed},
      {R"({"match":{"path":"/auth/user"},"status":500})", text::operation_not_confirmed},
      {R"({"match":{"path":"/auth/user"},"action":"drop","times":2})", text::no_connection_data_kept},
      {R"({"match":{"path":"/auth/user"},"malformed":true})", text::unsupported_format},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.knob);
    service_.knob(c.knob);
    auto user = fetch_user(*state_->client, *state_->session);
    ASSERT_FALSE(user.has_value());
    EXPECT_EQ(user.error().display(), c.text);
  }
}

TEST_F(SessionTest, StockRefusalOfTheSignedInUserIsARightsSentence) {
  platform::HttpRequest request;
  request.url = state_->session->base_url + "api/wms/stock/find?warehouseId=11&page=1&limit=500&count=false&productIds=100001";
  service_.knob(R"({"match":{"path":"/api/wms/stock/find"},"status":403})");
  auto got = map_operation_status(*state_->client, std::move(request), *state_->session, RightsOn403::CheckUser);
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().display(), text::no_stock_rights);
}

TEST_F(SessionTest, ApplicationDataOfAnotherUserIsRejectedAfterTheBaseMoved) {
  AuthSession& session = *state_->session;
  session.base_url = service_.origin() + "/";
  service_.knob(R"({"match":{"path":"/api/knowledge/getApplicationData"},"status":200,"body_json":)"
                R"({"user":{"userId":7002,"roles":["USER"],"client":{"clientId":5001}},"warehouses":[]}})");
  auto got = fetch_application_data(*state_, session, std::nullopt);
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error(), SignInError::session_invalid());
  EXPECT_EQ(session.base_url, service_.origin() + "/sb01/");

  auto expected_other = fetch_application_data(*state_, session, ExpectedAccount{5001, 7003});
  EXPECT_EQ(expected_other.error(), SignInError::session_invalid());
}

TEST_F(SessionTest, AUserWithoutCabinetHostAsksNothingMore) {
  service_.knob(R"({"match":{"path":"/auth/user"},"status":200,"body_json":)"
                R"({"userId":7001,"roles":["USER"],"client":{"clientId":5001,"host":null}}})");
  auto got = fetch_application_data(*state_, *state_->session, std::nullopt);
  EXPECT_EQ(got.error(), SignInError::session_invalid());
  const auto log = service_.log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].path, "/auth/user");
}

TEST_F(SessionTest, RightsCheckUsesTheKeptScopeOnlyWhenTheServerIsOutOfReach) {
  const SaleScope kept = *state_->session->scope;
  service_.knob(R"({"match":{"path":"/auth/user"},"status":503})");
  auto unverified = check_cashier_restrictions(*state_);
  ASSERT_TRUE(unverified.has_value()) << unverified.error().display();
  EXPECT_TRUE(unverified->offline);
  EXPECT_EQ(unverified->scope, kept);
  EXPECT_EQ(state_->session->scope, kept);

  service_.knob(R"({"match":{"path":"/auth/user"},"status":500})");
  auto refused = check_cashier_restrictions(*state_);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().display(), text::cashier_rights_unchecked);
  EXPECT_TRUE(state_->session.has_value());

  service_.knob(R"({"match":{"path":"/api/knowledge/getApplicationData"},"status":504})");
  auto half = check_cashier_restrictions(*state_);
  ASSERT_FALSE(half.has_value());
  EXPECT_EQ(half.error().display(), text::cashier_restrictions_unchecked);

  service_.knob(R"({"match":{"path":"/api/knowledge/getApplicationData"},"status":200,"body_json":)"
                R"({"user":{"userId":7002,"roles":["USER"],"client":{"clientId":5001}},"warehouses":[]}})");
  auto other = check_cashier_restrictions(*state_);
  ASSERT_FALSE(other.has_value());
  EXPECT_EQ(other.error(), SignInError::session_invalid());
  EXPECT_EQ(state_->session->scope, kept);

  auto fresh = check_cashier_restrictions(*state_);
  ASSERT_TRUE(fresh.has_value()) << fresh.error().display();
  EXPECT_FALSE(fresh->offline);
  EXPECT_EQ(fresh->scope.user_id, 7001u);
}

TEST_F(SessionTest, RightsCheckRefusesAnExpiredAccessTokenWithoutRenewing) {
  state_->session->access_expires = platform::unix_now_secs();
  EXPECT_EQ(check_cashier_restrictions(*state_).error(), SignInError::session_invalid());
  EXPECT_TRUE(service_.log().empty());
}

}  // namespace
}  // namespace brovik::api
