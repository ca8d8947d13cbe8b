#include "api/sign_in.hpp"

#include <gtest/gtest.h>

#include "api/stand_in_fixture.hpp"
#include "api/texts.hpp"
#include "base/texts.hpp"

namespace brovik::api {
namespace {

using platform::HttpMethod;

class SignInTest : public StandInTest {};

TEST_F(SignInTest, PasswordSignInAsksAsTheServiceExpectsAndKeepsTheScope) {
  auto scope = login_password(*state_, "  demo@brovik.test ", Secret(std::string_view("brovik-demo")), "   ");
  ASSERT_TRUE(scope.has_value()) << scope.error().display();
  EXPECT_EQ(scope->client_id, 5001u);
  EXPECT_EQ(scope->user_id, 7001u);
  EXPECT_TRUE(scope->cashier_role);
  std::vector<std::uint64_t> stores;
  for (const auto& w : scope->warehouses) stores.push_back(w.id);
  EXPECT_EQ(stores, (std::vector<std::uint64_t>{11, 12}));
  EXPECT_EQ(scope->label_templates.size(), 3u);  // the PRODUCT templates of the four

  ASSERT_TRUE(state_->session.has_value());
  const AuthSession& session = *state_->session;
  EXPECT_EQ(session.base_url, service_.origin() + "/sb01/");
  EXPECT_EQ(session.scope, *scope);
  EXPECT_EQ(scope->expires_at, session.access_expires);

  const auto log = service_.log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].method, "POST");
  EXPECT_EQ(log[0].path, "/auth/jwt/login");
  EXPECT_EQ(log[0].body, R"({"login":"demo@brovik.test","password":"brovik-demo","code":null})");
  EXPECT_EQ(log[0].header("Content-Type"), "application/json");
  EXPECT_EQ(log[0].header("Accept"), "application/json");
  EXPECT_EQ(log[0].header("Authorization"), std::nullopt);
  const std::string authorization = "JWT " + std::string(session.access_token.view());
  EXPECT_EQ(log[1].method, "GET");
  EXPECT_EQ(log[1].path, "/auth/user");
  EXPECT_EQ(log[1].header("Authorization"), authorization);
  EXPECT_EQ(log[1].body, "");
  EXPECT_EQ(log[2].method, "GET");
  EXPECT_EQ(log[2].path, "/sb01/api/knowledge/getApplicationData");
  EXPECT_EQ(log[2].header("Authorization"), authorization);
}

TEST_F(SignInTest, TwoFactorCodeIsAskedForThenSent) {
  auto first = login_password(*state_, "2fa@brovik.test", Secret(std::string_view("brovik-2fa")), "");
  ASSERT_FALSE(first.has_value());
  EXPECT_EQ(first.error(), SignInError::code_required());
  EXPECT_FALSE(state_->session.has_value());

  auto second = login_password(*state_, "2fa@brovik.test", Secret(std::string_view("brovik-2fa")), " 246810 ");
  ASSERT_TRUE(second.has_value()) << second.error().display();
  EXPECT_EQ(second->user_id, 7002u);
  const auto log = service_.log();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[1].body, R"({"login":"2fa@brovik.test","password":"brovik-2fa","code":"246810"})");
}

TEST_F(SignInTest, RefusalsAndFailuresGiveTheirSentences) {
  struct Case {
    std::string_view name;
    std::string_view knob;  // JSON, or empty
    std::string login, password;
    std::string_view text;
  };
  const Case cases[] = {
      {"wrong password", "", "demo@brovik.test", "wrong", text::sign_in_refused},
      {"blocked user (403)", "", "blocked@brovik.test", "brovik-blocked", text::sign_in_refused},
      {"server error 500", R"({"match":{"path":"/auth/jwt/login"},"status":500})", "demo@brovik.test", "brovik-demo",
       text::sign_in_refused},
      {"connection dropped", R"({"match":{"path":"/auth/jwt/login"},"action":"drop"})", "demo@brovik.test",
       "brovik-demo", text::no_connection},
      {"tokens unreadable", R"({"match":{"path":"/auth/jwt/login"},"status":200,"body":"{\"accessToken\":1}"})",
       "demo@brovik.test", "brovik-demo", text::unsupported_format},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.knob.empty()) service_.knob(c.knob);
    auto got = login_password(*state_, c.login, Secret(std::string_view(c.password)), "");
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().display(), c.text);
    EXPECT_FALSE(state_->session.has_value());
  }
}

TEST_F(SignInTest, TokensOfAnotherTypeAreNotASession) {
  service_.knob(R"({"match":{"path":"/auth/jwt/login"},"status":200,"body_json":)"
                R"({"accessToken":"a","refreshToken":"r","accessTokenExpiresIn":60,"refreshTokenExpiresIn":60,"tokenType":"jwt"}})");
  auto got = login_password(*state_, "demo@brovik.test", Secret(std::string_view("brovik-demo")), "");
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error(), SignInError::session_invalid());
}

TEST_F(SignInTest, InputIsCheckedBeforeAnythingIsSent) {
  struct Case {
    std::string_view name;
    std::string login, password, code;
    bool sent;
  };
  const Case cases[] = {
      {"login of 256 bytes", std::string(256, 'a'), "p", "", true},
      {"login of 257 bytes even if trimmed shorter", " " + std::string(255, 'a') + " ", "p", "", false},
      {"login of spaces", "   ", "p", "", false},
      {"empty password", "a", "", "", false},
      {"password of 4096 bytes", "a", std::string(4096, 'p'), "", true},
      {"password of 4097 bytes", "a", std::string(4097, 'p'), "", false},
      {"code of 64 bytes", "a", "p", std::string(64, '1'), true},
      {"code of 65 bytes", "a", "p", std::string(65, '1'), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    service_.forget_log();
    auto got = login_password(*state_, c.login, Secret(std::string_view(c.password)), c.code);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error() == SignInError::message(text::login_input_invalid), !c.sent);
    EXPECT_EQ(service_.log().size(), c.sent ? 1u : 0u);
  }
}

TEST_F(SignInTest, NoServiceIsNoConnection) {
  testing::ScopedEnv nowhere("BROVIK_TEST_SERVICE", "https://127.0.0.1:9 " + service_.ca_file().string());
  WorkerState state(build_api_client());
  auto got = login_password(state, "demo@brovik.test", Secret(std::string_view("brovik-demo")), "");
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().display(), text::no_connection);
}

TEST_F(SignInTest, YandexCodeAndTheTwoFactorChallenge) {
  const auto issue_code = [&](std::string_view login) {
    const json::JsonValue answer =
        service_.control(HttpMethod::Post, "yandex/code", R"({"yandex_login":")" + std::string(login) + R"("})");
    return *answer.object()->at("code").string();
  };
  auto plain = login_yandex(*state_, YandexCode{Secret(issue_code("demo.cashier"))});
  ASSERT_TRUE(plain.has_value()) << plain.error().display();
  EXPECT_EQ(plain->user_id, 7001u);

  auto first = login_yandex(*state_, YandexCode{Secret(issue_code("twofactor.cashier"))});
  ASSERT_FALSE(first.has_value());
  const auto* challenge = std::get_if<SignInError::ChallengeRequired>(&first.error().kind());
  ASSERT_NE(challenge, nullptr);
  EXPECT_FALSE(state_->session.has_value());
  auto second = login_yandex(*state_, YandexChallenge{challenge->challenge, Secret(std::string_view("246810"))});
  ASSERT_TRUE(second.has_value()) << second.error().display();
  EXPECT_EQ(second->user_id, 7002u);
  const auto log = service_.log();
  const std::string expected = R"({"loginChallenge":")" + std::string(challenge->challenge.view()) +
                               R"(","totp":"246810"})";
  bool found = false;
  for (const auto& r : log) found = found || (r.path == "/auth/jwt/login/yandex" && r.body == expected);
  EXPECT_TRUE(found);

  // A challenge answer without a usable challenge.
  service_.knob(R"({"match":{"path":"/auth/jwt/login/yandex"},"status":401,"body_json":{"error":"2fa_required"}})");
  auto unusable = login_yandex(*state_, YandexCode{Secret(std::string_view("c"))});
  ASSERT_FALSE(unusable.has_value());
  EXPECT_EQ(unusable.error().display(), text::yandex_two_factor_unsupported);
  // Step input out of range is refused unsent.
  EXPECT_EQ(login_yandex(*state_, YandexCode{Secret(std::string(2049, 'c'))}).error(), SignInError::session_invalid());
  EXPECT_EQ(login_yandex(*state_, YandexChallenge{Secret(), Secret()}).error(), SignInError::session_invalid());
}

}  // namespace
}  // namespace brovik::api
