// The shift screen's buttons: nothing goes to the register before the cashier confirms, and
// nothing at all while the register works.
#include <gtest/gtest.h>

#include "app/headless_ui.hpp"
#include "app/register/texts.hpp"
#include "app/screen_fixture.hpp"
#include "app/window/retail_window.hpp"

namespace brovik::app {
namespace {

class ShiftScreen : public ::testing::Test, public SignedInWindow {
 protected:
  // Signs in, switches to the shift section with a valid serial and cashier, and draws one frame
  // so the screen's items exist before any click.
  ShiftScreen() {
    sign_in();
    app().section = Section::Shift;
    register_of(app()).config.serial = "00106712345";
    register_of(app()).config.cashier = "Иванова";
    ui_.draw_with(app(), [this] { draw_frame(app(), false); });
    ui_.frame();
  }
  void click(std::string_view label) { ui_.click(ui_.item("central", label)); }

  HeadlessUi ui_;
};

// Opening only marks the operation pending; cancelling clears it, and nothing reaches the
// register.
TEST_F(ShiftScreen, OpeningAndCancellingSendsNothing) {
  click(text::open_shift);
  EXPECT_EQ(register_of(app()).pending_shift_operation, fiscal::FiscalOperation::OpenShift);
  click(text::shift_cancel);
  EXPECT_FALSE(register_of(app()).pending_shift_operation);
  EXPECT_TRUE(sent_to_register().empty());
}

// Confirming sends the pending CloseShift and clears it, and the register turns busy with the
// checking status.
TEST_F(ShiftScreen, ConfirmingSendsThePendingOperation) {
  click(text::close_shift);
  click(text::shift_confirm);
  EXPECT_FALSE(register_of(app()).pending_shift_operation);
  auto sent = sent_to_register();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].operation, fiscal::FiscalOperation::CloseShift);
  EXPECT_TRUE(register_of(app()).fiscal_busy);
  EXPECT_EQ(register_of(app()).status, text::register_checking);
}

TEST_F(ShiftScreen, WhileTheRegisterWorksTheControlsIgnoreClicks) {
  // The frame is redrawn after setting busy so the controls are drawn in their busy state; clicks
  // then neither send, nor mark an operation pending, nor set a status.
  register_of(app()).fiscal_busy = true;
  ui_.frame();
  click(text::check_register);
  click(text::open_shift);
  EXPECT_TRUE(sent_to_register().empty());
  EXPECT_FALSE(register_of(app()).pending_shift_operation);
  EXPECT_TRUE(register_of(app()).status.empty());
}

TEST_F(ShiftScreen, AnUnconfirmedOperationLeavesOnlyTheCheck) {
  // With a previous operation unconfirmed, opening a shift is ignored but the check still sends
  // Status.
  register_of(app()).unconfirmed = true;
  ui_.frame();
  click(text::open_shift);
  EXPECT_FALSE(register_of(app()).pending_shift_operation);
  click(text::check_register);
  auto sent = sent_to_register();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].operation, fiscal::FiscalOperation::Status);
}

TEST_F(ShiftScreen, TheOperatorPasswordFieldIsShownForShtrihMOnly) {
  // With the default kind the password field takes no area; once the kind is Shtrih it takes at
  // most eight characters, so nine typed digits keep the first eight.
  EXPECT_EQ(ui_.item("central", "##operator-password").GetArea(), 0.0f);
  register_of(app()).config.kind = fiscal::FiscalKind::Shtrih;
  ui_.frame();
  ui_.click(ui_.item("central", "##operator-password"));
  ui_.type("123456789");
  EXPECT_EQ(register_of(app()).operator_password.view(), "12345678");
}

}  // namespace
}  // namespace brovik::app
