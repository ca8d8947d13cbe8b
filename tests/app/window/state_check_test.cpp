// The window's state rules: each broken state, built by hand, is named by the check and stops a
// test build, in a headless frame as in the window's; the states the window goes through keep
// them all.
#include "app/window/state_check.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string_view>

#include "app/app_fixture.hpp"
#include "app/headless_ui.hpp"

namespace brovik::app::testing {
namespace {

class StateCheck : public AppTest {
 protected:
  // The session's first import, answered: the store choice is open.
  void answer_first_import() {
    ASSERT_TRUE(holds<worker::command::ImportCatalog>(main_commands(), 0));
    main_event(worker::event::CatalogImported{fail(SignInError::message("нет сети"))});
    ASSERT_FALSE(main_busy(app()));
  }

  // For a test of the check's stop: false in a build with NDEBUG, which checks nothing;
  // otherwise a session with its first import answered, for a death test that forks safely.
  bool session_where_the_check_stops() {
#ifdef NDEBUG
    return false;
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    start_session();
    answer_first_import();
    return true;
#endif
  }
};

TEST_F(StateCheck, EachBrokenStateIsNamed) {
  struct Case {
    std::string_view name;
    std::function<void(RetailApp&)> break_it;
    std::string_view rule;
  };
  const auto signed_out = [](RetailApp& a) { reset_session_state(a); };
  const Case cases[] = {
      {"a session without its store connection", [](RetailApp& a) { a.local_store.reset(); },
       "the store connection without the session or the session without it"},
      {"a store connection without a session", [](RetailApp& a) { a.sale_scope.reset(); },
       "the store connection without the session or the session without it"},
      {"a store selected while signed out",
       [&](RetailApp& a) {
         signed_out(a);
         a.selected_store = 3;
       },
       "a selected store without a session"},
      {"a store the scope does not list", [](RetailApp& a) { a.selected_store = 99; },
       "a selected store the scope does not list"},
      {"the sale screen while signed out",
       [&](RetailApp& a) {
         signed_out(a);
         a.section = Section::Selling;
       },
       "a section other than the sign-in page without a session"},
      {"a checkout command out while signed out",
       [&](RetailApp& a) {
         signed_out(a);
         payment_of(a).checkout_busy = true;
       },
       "a session worker's command out without a session"},
      {"a print command out while signed out",
       [&](RetailApp& a) {
         signed_out(a);
         labels_of(a).print_busy = true;
       },
       "a session worker's command out without a session"},
      {"more main commands out than the worker holds", [](RetailApp& a) { a.main_commands_out = 4; },
       "more main worker commands out than it can hold"},
      {"a register command out for another store's panel",
       [](RetailApp& a) {
         register_of(a).fiscal_busy = true;
         register_of(a).config_store = 8;
       },
       "a register command out for a store other than the selected one"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start_session();
    answer_first_import();
    ASSERT_EQ(broken_state_rule(app()), std::nullopt);
    c.break_it(app());
    EXPECT_EQ(broken_state_rule(app()), c.rule);
    reset_session_state(app());
    app().selected_store.reset();
    app().section = Section::Account;
    app().main_commands_out = 0;
  }
}

TEST_F(StateCheck, TheWindowsOwnStatesKeepTheRules) {
  EXPECT_EQ(broken_state_rule(app()), std::nullopt) << "a fresh window, restoring";
  start_session();
  EXPECT_EQ(broken_state_rule(app()), std::nullopt) << "signed in, the first import out";
  answer_first_import();
  app().main_commands_out = worker::kMainChannelCapacity + 1;
  EXPECT_EQ(broken_state_rule(app()), std::nullopt) << "two commands queued and one taken";
  app().main_commands_out = 0;
  // A refreshed scope that dropped the store while a payment holds the store choice: the store
  // is left once the choice opens.
  api::SaleScope without = test_scope();
  without.warehouses.clear();
  payment_of(app()).checkout_busy = true;
  take_refreshed_scope(app(), without);
  EXPECT_EQ(broken_state_rule(app()), std::nullopt);
  leave_lost_store(app());
  EXPECT_EQ(app().selected_store, 3u);
  payment_of(app()).checkout_busy = false;
  leave_lost_store(app());
  EXPECT_EQ(app().selected_store, std::nullopt);
  EXPECT_EQ(broken_state_rule(app()), std::nullopt);
  reset_session_state(app());
  EXPECT_EQ(broken_state_rule(app()), std::nullopt) << "signed out";
}

TEST_F(StateCheck, ABrokenRuleStopsATestBuildAndSaysWhich) {
  if (!session_where_the_check_stops()) GTEST_SKIP() << "a build with NDEBUG checks nothing";
  app().selected_store = 99;
  EXPECT_DEATH(check_state(app()), "breaks a rule: a selected store the scope does not list");
}

// The screens' headless frames check the rules after drawing, as the window's frames do: a frame
// whose drawing breaks one stops the test there, the frame before it having passed.
TEST_F(StateCheck, AHeadlessFrameWhoseDrawingBreaksARuleStopsATestBuild) {
  if (!session_where_the_check_stops()) GTEST_SKIP() << "a build with NDEBUG checks nothing";
  bool break_it = false;
  HeadlessUi ui;
  ui.draw_with(app(), [&] {
    if (break_it) app().selected_store = 99;
  });
  ui.frame();
  break_it = true;
  EXPECT_DEATH(ui.frame(), "breaks a rule: a selected store the scope does not list");
}

}  // namespace
}  // namespace brovik::app::testing
