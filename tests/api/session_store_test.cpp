#include "api/session_store.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include "api/sign_in.hpp"
#include "api/stand_in_fixture.hpp"
#include "api/texts.hpp"
#include "base/texts.hpp"
#include "platform/clock.hpp"
#include "platform/credential_store.hpp"

namespace brovik::api {
namespace {

const platform::CredentialName kEntry{"current-user", "ru.brovik.retail.session"};

SavedSession saved(std::string access = "a-1", std::string refresh = "r-1") {
  return SavedSession{Secret(std::move(access)), Secret(std::move(refresh)), 100, 4'000'000'000, 5001, 7001};
}

std::optional<std::string> stored_text() {
  auto got = platform::read_credential(kEntry);
  if (!got || !*got) return std::nullopt;
  return std::string((*got)->view());
}

bool marker_there() { return std::filesystem::exists(session_marker_path().value()); }

// The process's keyring, emptied of the session entry for each test.
void use_keyring() {
  ASSERT_TRUE(testing::PrivateKeyring::shared().ready());
  ASSERT_TRUE(platform::delete_credential(kEntry).has_value());
}

class SessionStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { use_keyring(); }
  testing::TempFolder data_;
  testing::ScopedEnv data_home_{"XDG_DATA_HOME", data_.path().string()};
};

TEST_F(SessionStoreTest, SavesLoadsAndHonoursTheMarker) {
  EXPECT_EQ(load_saved_session().value(), std::nullopt);
  ASSERT_TRUE(save_session(saved()).has_value());
  EXPECT_EQ(stored_text(), R"({"access":"a-1","refresh":"r-1","expires":100,"refresh_expires":4000000000,)"
                           R"("client_id":5001,"user_id":7001})");
  EXPECT_EQ(load_saved_session().value(), saved());

  ASSERT_TRUE(disable_session_restore().has_value());
  EXPECT_TRUE(marker_there());
  EXPECT_EQ(stored_text(), std::nullopt);
  std::ifstream marker(session_marker_path().value());
  std::string content((std::istreambuf_iterator<char>(marker)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "disabled");

  // With the marker there, a stored session is not even read.
  ASSERT_TRUE(save_session(saved()).has_value());
  EXPECT_EQ(load_saved_session().value(), std::nullopt);
  EXPECT_TRUE(stored_text().has_value());
  ASSERT_TRUE(enable_session_restore().has_value());
  ASSERT_TRUE(enable_session_restore().has_value());
  EXPECT_EQ(load_saved_session().value(), saved());
}

TEST_F(SessionStoreTest, StoredTextsAreCheckedWhenLoaded) {
  struct Case {
    std::string_view name;
    std::string text;
    std::optional<std::string_view> failure;  // the sentence; none: loads
  };
  const Case cases[] = {
      {"a seventh key", R"({"x":1,"access":"a","refresh":"r","expires":1,"refresh_expires":2,"client_id":5,"user_id":6})",
       std::nullopt},
      {"account 0", R"({"access":"a","refresh":"r","expires":1,"refresh_expires":2,"client_id":0,"user_id":6})",
       text::session_invalid},
      {"empty access", R"({"access":"","refresh":"r","expires":1,"refresh_expires":2,"client_id":5,"user_id":6})",
       text::session_invalid},
      {"a key twice", R"({"access":"a","access":"a","refresh":"r","expires":1,"refresh_expires":2,"client_id":5,"user_id":6})",
       text::unsupported_format},
      {"over 70,000 bytes", std::string(70'001, ' '), text::session_invalid},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(platform::write_credential(kEntry, "test", Secret(c.text)).has_value());
    auto got = load_saved_session();
    if (c.failure) {
      ASSERT_FALSE(got.has_value());
      EXPECT_EQ(got.error().display(), *c.failure);
    } else {
      ASSERT_TRUE(got.has_value()) << got.error().display();
      EXPECT_TRUE(got->has_value());
    }
  }
}

TEST_F(SessionStoreTest, SavingIsBoundedBeforeTheStoreIsAsked) {
  // The JSON text around the access token is 88 characters.
  const std::size_t frame = saved_session_text(saved("", "r-1")).size();
  ASSERT_TRUE(save_session(saved(std::string(1280 - frame, 'a'))).has_value());
  ASSERT_TRUE(platform::delete_credential(kEntry).has_value());
  EXPECT_EQ(save_session(saved(std::string(1281 - frame, 'a'))).error().display(), text::session_store_failed);
  EXPECT_EQ(stored_text(), std::nullopt);
  // "ё" is one UTF-16 unit in two bytes.
  std::string cyrillic;
  for (std::size_t i = 0; i < (1280 - frame) / 1; ++i) cyrillic += "ё";
  EXPECT_TRUE(save_session(saved(cyrillic)).has_value());
  EXPECT_EQ(save_session(saved("a-1", "")).error(), SignInError::session_invalid());
}

TEST_F(SessionStoreTest, DisablingCreatesTheFolderAndLeavesALinkAlone) {
  const auto marker = session_marker_path().value();
  ASSERT_FALSE(std::filesystem::exists(marker.parent_path()));
  ASSERT_TRUE(disable_session_restore().has_value());
  EXPECT_TRUE(std::filesystem::is_regular_file(marker));

  ASSERT_TRUE(std::filesystem::remove(marker));
  const auto target = data_.path() / "elsewhere";
  std::filesystem::create_symlink(target, marker);
  ASSERT_TRUE(disable_session_restore().has_value());  // the credential step succeeded
  EXPECT_TRUE(std::filesystem::is_symlink(marker));
  EXPECT_FALSE(std::filesystem::exists(target));
}

TEST(SessionStoreWithoutService, ReportsTheStoreSentenceAndKeepsNothing) {
  if (testing::PrivateKeyring::started_in_this_process())
    GTEST_SKIP() << "this process is already connected to a keyring; ctest runs each test in its own";
  testing::TempFolder data;
  testing::ScopedEnv home("XDG_DATA_HOME", data.path().string());
  testing::NoSecretService none;
  EXPECT_EQ(save_session(saved()).error().display(), text::session_store_failed);
  EXPECT_EQ(load_saved_session().error().display(), text::session_store_failed);
  // The marker alone is enough to keep a session from being restored.
  EXPECT_TRUE(disable_session_restore().has_value());
  EXPECT_EQ(load_saved_session().value(), std::nullopt);
}

class RestoreTest : public StandInTest {
 protected:
  void SetUp() override {
    use_keyring();
    StandInTest::SetUp();
  }
  void sign_in_and_persist() {
    ASSERT_TRUE(login_password(*state_, "demo@brovik.test", Secret(std::string_view("brovik-demo")), "").has_value());
    ASSERT_TRUE(disable_session_restore().has_value());
    ASSERT_TRUE(persist_session(*state_, true).has_value());
    ASSERT_FALSE(marker_there());
  }
};

TEST_F(RestoreTest, RestoresRenewsAndWritesTheNewTokensBack) {
  sign_in_and_persist();
  const SavedSession before = load_saved_session().value().value();
  service_.forget_log();

  WorkerState next(build_api_client());
  g_fixed_now = before.expires - 100;  // inside the renewal margin
  next.clock = &fixed_clock;
  auto restored = restore_session(next);
  ASSERT_TRUE(restored.has_value()) << restored.error().display();
  ASSERT_TRUE(restored->has_value());
  EXPECT_EQ((*restored)->user_id, 7001u);
  ASSERT_TRUE(next.session.has_value());
  EXPECT_NE(next.session->refresh_token, before.refresh);
  EXPECT_EQ(next.session->base_url, service_.origin() + "/sb01/");

  ASSERT_TRUE(persist_session(next, false).has_value());
  const SavedSession after = load_saved_session().value().value();
  EXPECT_EQ(after.access, next.session->access_token);
  EXPECT_EQ(after.refresh, next.session->refresh_token);
  EXPECT_EQ(after.client_id, 5001u);

  const auto log = service_.log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].path, "/auth/jwt/refresh");
  EXPECT_EQ(log[0].body, R"({"refreshToken":")" + std::string(before.refresh.view()) + R"("})");
  EXPECT_EQ(log[1].path, "/auth/user");
  EXPECT_EQ(log[2].path, "/sb01/api/knowledge/getApplicationData");
}

TEST_F(RestoreTest, ARejectedSessionIsClearedAndAPassingFaultKeepsIt) {
  sign_in_and_persist();
  service_.knob(R"({"match":{"path":"/auth/user"},"status":500})");
  WorkerState first(build_api_client());
  auto kept = restore_session(first);
  ASSERT_FALSE(kept.has_value());
  EXPECT_EQ(kept.error().display(), text::operation_not_confirmed);
  EXPECT_TRUE(stored_text().has_value());
  EXPECT_FALSE(first.session.has_value());

  service_.post("tokens/expire", R"({"access":true,"refresh":true})");
  WorkerState second(build_api_client());
  auto refused = restore_session(second);
  ASSERT_TRUE(refused.has_value()) << refused.error().display();
  EXPECT_EQ(*refused, std::nullopt);
  EXPECT_TRUE(marker_there());
  EXPECT_EQ(stored_text(), std::nullopt);
  EXPECT_FALSE(second.session.has_value());
}

TEST_F(RestoreTest, AnExpiredRefreshTokenIsClearedUnsent) {
  sign_in_and_persist();
  service_.forget_log();
  WorkerState next(build_api_client());
  g_fixed_now = load_saved_session().value()->refresh_expires;
  next.clock = &fixed_clock;
  EXPECT_EQ(restore_session(next).value(), std::nullopt);
  EXPECT_TRUE(service_.log().empty());
  EXPECT_TRUE(marker_there());
}

// A stored session that reads as invalid can never be restored: the first start that finds it
// clears it, asks the service nothing and greets the cashier with nothing. A text that is no
// saved session at all is kept until a sign-in overwrites it.
TEST_F(RestoreTest, AnInvalidSavedSessionIsClearedAtTheFirstStart) {
  struct Case {
    std::string_view name;
    std::string text;
    std::optional<std::string_view> failure;  // none: cleared, nothing restored
  };
  const Case cases[] = {
      {"account 0", R"({"access":"a","refresh":"r","expires":1,"refresh_expires":4000000000,"client_id":0,"user_id":7001})",
       std::nullopt},
      {"empty refresh token",
       R"({"access":"a","refresh":"","expires":1,"refresh_expires":4000000000,"client_id":5001,"user_id":7001})",
       std::nullopt},
      {"over 70,000 bytes", std::string(70'001, ' '), std::nullopt},
      {"not a saved session", R"({"access":"a"})", text::unsupported_format},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(enable_session_restore().has_value());
    ASSERT_TRUE(platform::write_credential(kEntry, "test", Secret(c.text)).has_value());
    service_.forget_log();
    WorkerState next(build_api_client());
    auto restored = restore_session(next);
    EXPECT_FALSE(next.session.has_value());
    EXPECT_TRUE(service_.log().empty());
    if (c.failure) {
      ASSERT_FALSE(restored.has_value());
      EXPECT_EQ(restored.error().display(), *c.failure);
      EXPECT_EQ(stored_text(), c.text);
      EXPECT_FALSE(marker_there());
      continue;
    }
    ASSERT_TRUE(restored.has_value()) << restored.error().display();
    EXPECT_EQ(*restored, std::nullopt);
    EXPECT_EQ(stored_text(), std::nullopt);
    EXPECT_TRUE(marker_there());
    // The next start finds nothing to restore.
    EXPECT_EQ(restore_session(next).value(), std::nullopt);
  }
}

TEST_F(RestoreTest, SignOutConfirmedOrLocalOnly) {
  sign_in_and_persist();
  const std::string refresh(state_->session->refresh_token.view());
  const std::string access(state_->session->access_token.view());
  service_.forget_log();
  ASSERT_TRUE(logout(*state_).has_value());
  EXPECT_FALSE(state_->session.has_value());
  EXPECT_TRUE(marker_there());
  EXPECT_EQ(stored_text(), std::nullopt);
  const auto log = service_.log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].method, "POST");
  EXPECT_EQ(log[0].path, "/auth/jwt/logout");
  EXPECT_EQ(log[0].header("Authorization"), "JWT " + access);
  EXPECT_EQ(log[0].body, R"({"refreshToken":")" + refresh + R"("})");

  sign_in_and_persist();
  service_.knob(R"({"match":{"path":"/auth/jwt/logout"},"action":"drop"})");
  auto local = logout(*state_);
  ASSERT_FALSE(local.has_value());
  EXPECT_EQ(local.error().display(), text::no_connection_data_kept);
  EXPECT_FALSE(state_->session.has_value());
  EXPECT_TRUE(marker_there());
  EXPECT_EQ(stored_text(), std::nullopt);

  // Without a session: the local step's outcome.
  EXPECT_TRUE(logout(*state_).has_value());
}

TEST_F(RestoreTest, ASessionWithoutScopeIsNotSaved) {
  service_.knob(R"({"match":{"path":"/api/knowledge/getApplicationData"},"status":500})");
  auto got = login_password(*state_, "demo@brovik.test", Secret(std::string_view("brovik-demo")), "");
  ASSERT_FALSE(got.has_value());
  ASSERT_TRUE(state_->session.has_value());
  EXPECT_FALSE(state_->session->scope.has_value());
  ASSERT_TRUE(persist_session(*state_, true).has_value());
  EXPECT_EQ(stored_text(), std::nullopt);
}

}  // namespace
}  // namespace brovik::api
