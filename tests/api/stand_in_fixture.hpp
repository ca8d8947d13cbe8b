#pragma once
// A test against the stand-in web service: the service on loopback, the workstation's
// worker state pointed at it, a private data folder, and no Secret Service unless the test
// starts its own keyring (private_keyring.hpp).
#include <gtest/gtest.h>

#include <memory>

#include "api/session.hpp"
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

}  // namespace brovik::api
