// The signed-in frame's navigation, store choice and sign-out as the cashier clicks them.
#include <gtest/gtest.h>

#include <functional>

#include "app/core/texts.hpp"
#include "app/headless_ui.hpp"
#include "app/screen_fixture.hpp"
#include "app/sign_in/texts.hpp"
#include "app/window/retail_window.hpp"
#include "app/window/texts.hpp"

namespace brovik::app {
namespace {

// The path of the navigation's scrolling child, under which both the section buttons and the store
// list are looked up.
constexpr std::string_view kNavigation = "navigation/navigation-scroll";

// Each test starts signed in, with one frame drawn through the signed-in frame, so its items have
// places to click.
class SignedInFrame : public ::testing::Test, public SignedInWindow {
 protected:
  SignedInFrame() {
    sign_in();
    // False draws the normal frame; the expired-session test redraws with true.
    ui_.draw_with(app(), [this] { draw_frame(app(), false); });
    ui_.frame();
  }
  ImRect section_button(Section section, std::string_view label) {
    // Each section button is looked up by its section's number together with its label.
    return ui_.item(kNavigation, static_cast<int>(section), label);
  }
  // Opens the store list and clicks its `index`-th line; false when the list did not open.
  bool choose_line(int index, std::string_view label) {
    ui_.click(ui_.item(kNavigation, "##warehouse"));
    // The list's popup exists only when the click opened it; while the choice is locked it stays
    // closed.
    if (ui_.window("##Combo_") == nullptr) return false;
    ui_.click(ui_.item("##Combo_", index, label));
    return true;
  }

  HeadlessUi ui_;
};

TEST_F(SignedInFrame, SignedOutFramesHaveNoNavigation) {
  end_session(app(), {});
  ui_.frame();
  // Signed out, the next frame draws the central area but no navigation.
  EXPECT_EQ(ui_.window("navigation"), nullptr);
  EXPECT_NE(ui_.window("central"), nullptr);
}

TEST_F(SignedInFrame, SectionButtonsChangeTheSectionUnlessAPaymentIsUnderWay) {
  ui_.click(section_button(Section::Shift, text::section_shift));
  EXPECT_EQ(app().section, Section::Shift);
  // A payment under way: the click on Returns below must leave the section at Shift.
  payment_of(app()).checkout_busy = true;
  ui_.click(section_button(Section::Returns, text::section_returns));
  EXPECT_EQ(app().section, Section::Shift);
}

TEST_F(SignedInFrame, TheStoreChoiceChangesTheStore) {
  ASSERT_TRUE(choose_line(1, text::unnamed_store));
  EXPECT_EQ(app().selected_store, kOtherStore);
}

TEST_F(SignedInFrame, TheStoreChoiceIsLockedWhileACommandIsOutstanding) {
  struct Case {
    std::string_view name;
    std::function<void(RetailApp&, bool)> mark;
  };
  // Each case sets one busy marker and clears it before the next case, so only one lock holds at a
  // time.
  const Case cases[] = {
      {"main worker", [](RetailApp& a, bool busy) { a.main_commands_out = busy ? 1 : 0; }},
      {"register", [](RetailApp& a, bool busy) { register_of(a).fiscal_busy = busy; }},
      {"payment", [](RetailApp& a, bool busy) { payment_of(a).checkout_busy = busy; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.mark(app(), true);
    EXPECT_FALSE(choose_line(1, text::unnamed_store));
    // The store chosen at sign-in stays selected.
    EXPECT_EQ(app().selected_store, kStore);
    c.mark(app(), false);
  }
}

// Unlike a payment under way, a busy register does not hold the sections.
TEST_F(SignedInFrame, TheRegisterBeingBusyLeavesTheSectionsOpen) {
  register_of(app()).fiscal_busy = true;
  ui_.click(section_button(Section::Orders, text::section_orders));
  EXPECT_EQ(app().section, Section::Orders);
}

TEST_F(SignedInFrame, TheSignOutButtonSendsSignOut) {
  app().section = Section::Account;
  // One frame so the central area draws the Account section's sign-out button before it is looked
  // up.
  ui_.frame();
  ui_.click(ui_.item("central", text::sign_out_button));
  auto sent = sent_to_main();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<worker::command::SignOut>(sent[0]));
  EXPECT_TRUE(main_busy(app()));
  // Busy now: a second click sends nothing more.
  ui_.click(ui_.item("central", text::sign_out_button));
  EXPECT_TRUE(sent_to_main().empty());
}

TEST_F(SignedInFrame, AnExpiredSessionShowsOnlyTheSessionCheck) {
  app().section = Section::Account;
  ui_.draw_with(app(), [this] { draw_frame(app(), true); });
  ui_.frame();
  EXPECT_NE(ui_.window("navigation"), nullptr);
  // A zero area means the sign-out button was not drawn, though the navigation still was.
  EXPECT_EQ(ui_.item("central", text::sign_out_button).GetArea(), 0.0f);
}

}  // namespace
}  // namespace brovik::app
