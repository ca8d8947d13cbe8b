#pragma once
// A test against the stand-in web service: the service on loopback, the workstation's
// worker state pointed at it, a private data folder, and no Secret Service unless the test
// starts its own keyring (private_keyring.hpp).
#include <gtest/gtest.h>

#include <memory>

#include "api/session.hpp"
#include "api/sign_in.hpp"
#include "platform/clock.hpp"
#include "support/private_keyring.hpp"
#include "support/temp_folder.hpp"
#include "support/web_stand_in.hpp"

namespace brovik::api {

// A clock a test sets; `fixed_clock` reads it.
inline std::uint64_t g_fixed_now = 0;
inline std::uint64_t fixed_clock() { return g_fixed_now; }

class StandInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(service_.ok());
    state_ = std::make_unique<WorkerState>(build_api_client());
    ASSERT_TRUE(state_->client.has_value());
  }

  static bool is_message(const SignInError& e, std::string_view text) { return e == SignInError::message(text); }

  testing::TempFolder data_;
  testing::ScopedEnv data_home_{"XDG_DATA_HOME", data_.path().string()};
  // Without a keyring of the process's own, no Secret Service at all.
  std::optional<testing::NoSecretService> no_keyring_ =
      testing::PrivateKeyring::started_in_this_process() ? std::nullopt : std::make_optional<testing::NoSecretService>();
  testing::WebStandIn service_;
  std::unique_ptr<WorkerState> state_;
};

// Signed in as the demo cashier (account 5001, user 7001, stores 11 and 12) on a clock that
// stands still until the test moves `g_fixed_now`; the log starts after the sign-in.
class SignedInTest : public StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    g_fixed_now = platform::unix_now_secs();
    state_->clock = &fixed_clock;
    auto scope = login_password(*state_, "demo@brovik.test", Secret(std::string_view("brovik-demo")), "");
    ASSERT_TRUE(scope.has_value()) << scope.error().display();
    scope_ = std::move(scope).value();
    service_.forget_log();
  }

  // The requests since the sign-in (or the last forget), as "METHOD /path" without the shard.
  std::vector<std::string> requests() {
    std::vector<std::string> out;
    for (const auto& r : service_.log()) {
      std::string path = r.path;
      if (path.rfind("/sb01/", 0) == 0) path.erase(0, 5);
      out.push_back(r.method + " " + path);
    }
    return out;
  }

  SaleScope scope_;
};

}  // namespace brovik::api
