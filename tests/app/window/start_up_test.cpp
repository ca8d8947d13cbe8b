// The window's state over the real workers, started as the window starts them: the main
// worker restores the session saved in the keyring against the stand-in web service, and the
// frames that follow start the session on the account's store and import its catalogue. Also
// built under ThreadSanitizer.
#include <gtest/gtest.h>

#include <thread>

#include "api/session_store.hpp"
#include "api/sign_in.hpp"
#include "app/app_fixture.hpp"
#include "support/private_keyring.hpp"
#include "support/web_stand_in.hpp"

namespace brovik::app::testing {
namespace {

using namespace std::chrono_literals;

class StartUp : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(brovik::testing::PrivateKeyring::shared().ready()); }
  void SetUp() override { ASSERT_TRUE(service_.ok()); }

  brovik::testing::TempFolder data_;
  brovik::testing::ScopedEnv data_home_{"XDG_DATA_HOME", data_.path().string()};
  brovik::testing::WebStandIn service_;
};

TEST_F(StartUp, TheSavedSessionComesBackWithTheStoresCatalogue) {
  {
    api::WorkerState state(api::build_api_client());
    auto scope = api::login_password(state, "demo@brovik.test", Secret(std::string_view("brovik-demo")), "");
    ASSERT_TRUE(scope) << scope.error().display();
    ASSERT_TRUE(api::persist_session(state, true));
  }
  auto ui = std::make_shared<RecordingUi>();
  std::unique_ptr<RetailApp> app = create_retail_app(ui);
  // Until the worker has told how the restore went, the window shows it busy.
  EXPECT_TRUE(main_busy(*app));
  EXPECT_FALSE(app->sale_scope.has_value());

  // Generous: only a machine far too slow for the suite waits this long.
  const auto give_up = std::chrono::steady_clock::now() + 120s;
  // Imported, and the import's catalogue indexed and installed.
  const auto imported = [&] { return catalogue_of(*app).updated && !catalogue_of(*app).build; };
  while (!imported() && std::chrono::steady_clock::now() < give_up) {
    apply_frame_rules(*app, *ui);
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_TRUE(app->sale_scope.has_value()) << app->status_text;
  EXPECT_EQ(app->sale_scope->client_id, 5001u);
  EXPECT_EQ(app->section, Section::Selling);
  ASSERT_FALSE(app->sale_scope->warehouses.empty());
  EXPECT_EQ(app->selected_store, app->sale_scope->warehouses.front().id);
  ASSERT_TRUE(catalogue_of(*app).updated.has_value()) << app->status_text << " " << catalogue_of(*app).import_error.value_or("");
  EXPECT_EQ(catalogue_of(*app).catalog->size(), 300u);
  EXPECT_EQ(app->status_text, "Импорт завершён: 300 товаров сохранено на компьютере.");
  EXPECT_FALSE(main_busy(*app));
  EXPECT_GT(labels_of(*app).templates.size(), 1u);  // the built-in one and the account's
  EXPECT_GT(ui->redraws.load(), 0);
  ASSERT_TRUE(api::disable_session_restore());
}

}  // namespace
}  // namespace brovik::app::testing
