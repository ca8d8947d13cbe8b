#pragma once
// The main worker against the stand-in web service, with a private data folder and the test
// process's own keyring: what a workstation finds on disk and in the keyring at its start.
#include <gtest/gtest.h>

#include "api/session_store.hpp"
#include "api/sign_in.hpp"
#include "support/private_keyring.hpp"
#include "support/temp_folder.hpp"
#include "support/web_stand_in.hpp"
#include "worker/window_side.hpp"

namespace brovik::worker {

class MainWorkerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(testing::PrivateKeyring::shared().ready()); }
  void SetUp() override {
    ASSERT_TRUE(service_.ok());
    // Nothing saved from an earlier test of this process.
    ASSERT_TRUE(api::disable_session_restore());
  }

  // The demo cashier signed in on an earlier run: the session is in the keyring and restore
  // is on.
  void leave_saved_session() {
    api::WorkerState state(api::build_api_client());
    auto scope = api::login_password(state, "demo@brovik.test", Secret(std::string_view("brovik-demo")), "");
    ASSERT_TRUE(scope) << scope.error().display();
    ASSERT_TRUE(api::persist_session(state, true));
  }

  static bool restored_demo(const event::SessionRestored& e) {
    return e.result && *e.result && (*e.result)->client_id == 5001 && (*e.result)->user_id == 7001;
  }

  testing::TempFolder data_;
  testing::ScopedEnv data_home_{"XDG_DATA_HOME", data_.path().string()};
  testing::WebStandIn service_;
};

}  // namespace brovik::worker
