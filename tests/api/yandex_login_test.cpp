#include "api/yandex_login.hpp"

#include <gtest/gtest.h>

#include "api/sign_in.hpp"
#include "api/stand_in_fixture.hpp"
#include "api/texts.hpp"
#include "support/xvfb.hpp"

namespace brovik::api {
namespace {

const std::string kState(64, 'a');

LoginPages yandex_pages() {
  return LoginPages{"https://oauth.yandex.ru/authorize", "https://brovik.example/application/",
                    {"oauth.yandex.ru", "passport.yandex.ru"}, 443};
}

TEST(YandexNavigation, ClassifiesEveryAddressTheWebViewIsAboutToLoad) {
  enum Expect { Allow, Block, Abort, ProofWithCode };
  struct Case {
    std::string_view name;
    std::string address;
    Expect expect;
  };
  const std::string back = "https://brovik.example/application/";
  const Case cases[] = {
      {"Yandex page", "https://oauth.yandex.ru/authorize?x=1", Allow},
      {"Yandex on 443", "https://passport.yandex.ru:443/auth", Allow},
      {"host in capitals", "https://OAUTH.yandex.ru/", Allow},
      {"Yandex over http", "http://oauth.yandex.ru/authorize", Block},
      {"Yandex on 8443", "https://oauth.yandex.ru:8443/authorize", Block},
      {"Yandex with a user", "https://u@oauth.yandex.ru/", Block},
      {"subdomain of an allowed host", "https://evil.oauth.yandex.ru/", Block},
      {"other host", "https://example.com/", Block},
      {"not a URL", "about:blank", Block},
      {"data address", "data:text/html,x", Block},
      {"return page's parent folder", "https://brovik.example/", Block},
      {"return page, other path", "https://brovik.example/application/x?state=" + kState + "&code=c", Block},
      {"return with code", back + "?state=" + kState + "&code=abc", ProofWithCode},
      {"return with an extra pair", back + "?cid=1&code=abc&state=" + kState, ProofWithCode},
      {"return with two states", back + "?state=" + kState + "&state=" + kState + "&code=abc", Abort},
      {"return with wrong state", back + "?state=" + std::string(64, 'b') + "&code=abc", Abort},
      {"return without code", back + "?state=" + kState, Abort},
      {"return with empty code", back + "?state=" + kState + "&code=", Abort},
      {"return with code of 2048", back + "?state=" + kState + "&code=" + std::string(2048, 'c'), ProofWithCode},
      {"return with code of 2049", back + "?state=" + kState + "&code=" + std::string(2049, 'c'), Abort},
      {"return with a denial", back + "?error=access_denied&state=" + kState, Abort},
      {"return with a fragment", back + "?state=" + kState + "&code=abc#x", Abort},
      {"return with a user", "https://u@brovik.example/application/?state=" + kState + "&code=abc", Abort},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LoginVerdict got = classify_login_navigation(c.address, kState, yandex_pages());
    switch (c.expect) {
      case Allow:
        EXPECT_EQ(std::get_if<Navigation>(&got) ? *std::get_if<Navigation>(&got) : Navigation::Block, Navigation::Allow);
        break;
      case Block:
        ASSERT_TRUE(std::holds_alternative<Navigation>(got));
        EXPECT_EQ(std::get<Navigation>(got), Navigation::Block);
        break;
      case Abort:
        EXPECT_TRUE(std::holds_alternative<AbortLogin>(got));
        break;
      case ProofWithCode:
        ASSERT_TRUE(std::holds_alternative<Proof>(got));
        EXPECT_EQ(std::get<Proof>(got).state.view(), kState);
        EXPECT_FALSE(std::get<Proof>(got).code.empty());
        break;
    }
  }
}

TEST(YandexNavigation, AuthorisationAddressCarriesItsFourPairsInOrder) {
  EXPECT_EQ(authorization_address(yandex_pages(), kState),
            "https://oauth.yandex.ru/authorize?response_type=code&client_id=8f1b2c3d4e5f60718293a4b5c6d7e8f9"
            "&redirect_uri=https%3A%2F%2Fbrovik.example%2Fapplication%2F&state=" +
                kState);
}

// The whole sign-in: the real child under a private display, against the stand-in's
// authorisation page on loopback.
class YandexWindowTest : public StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    ASSERT_TRUE(display_.ok());
  }
  Result<Secret, SignInError> sign_in() { return run_yandex_login_with({BROVIK_RETAIL_PROGRAM, {"--yandex-auth"}}); }

  testing::PrivateDisplay display_;
  testing::ScopedEnv yandex_{"BROVIK_TEST_YANDEX", service_.origin()};
  testing::ScopedEnv leaks_{"LSAN_OPTIONS",
                           "use_tls=0:suppressions=" BROVIK_SOURCE_DIR "/tests/support/lsan_desktop.supp"};
};

TEST_F(YandexWindowTest, ACodeReturnsAndSignsIn) {
  service_.post("yandex", R"({"mode":"redirect","outcome":"code"})");
  auto code = sign_in();
  ASSERT_TRUE(code.has_value()) << code.error().display();
  auto scope = login_yandex(*state_, YandexCode{std::move(code).value()});
  ASSERT_TRUE(scope.has_value()) << scope.error().display();
  EXPECT_EQ(scope->user_id, 7001u);
}

TEST_F(YandexWindowTest, ADenialOrAForgedStateEndsTheWindow) {
  service_.post("yandex", R"({"mode":"script","outcome":"deny"})");
  auto denied = sign_in();
  ASSERT_FALSE(denied.has_value());
  EXPECT_EQ(denied.error().display(), text::yandex_cancelled);

  service_.post("yandex", R"({"mode":"redirect","outcome":"code","query":"state={state}&state={state}&code={code}"})");
  auto doubled = sign_in();
  ASSERT_FALSE(doubled.has_value());
  EXPECT_EQ(doubled.error().display(), text::yandex_cancelled);
}

TEST_F(YandexWindowTest, NoAnswerUntilTheDeadlineIsCancelled) {
  // The form waits for a cashier who never comes; both deadlines are shortened.
  service_.post("yandex", R"({"mode":"form"})");
  testing::ScopedEnv short_deadline("BROVIK_TEST_DEADLINES", "yandex-auth=3000");
  auto waited = sign_in();
  ASSERT_FALSE(waited.has_value());
  EXPECT_EQ(waited.error().display(), text::yandex_cancelled);
}

TEST(YandexChild, RefusesAMalformedStateLine) {
  platform::ChildJobLimits limits;
  limits.deadline = std::chrono::seconds(30);
  limits.poll = std::chrono::milliseconds(10);
  limits.reply_cap = 8192;
  limits.input = platform::ChildInput::KeepOpenUntilEnd;
  for (const std::string& line : {std::string(63, 'a') + "\n", std::string(64, 'g') + "\n", std::string(64, 'a') + "\r\n"}) {
    auto ran = platform::run_child_job({BROVIK_RETAIL_PROGRAM, {"--yandex-auth"}}, limits, Secret(line));
    ASSERT_TRUE(ran.has_value());
    EXPECT_EQ(ran->exit.code, 1);
    EXPECT_TRUE(ran->reply.empty());
  }
}

}  // namespace
}  // namespace brovik::api
