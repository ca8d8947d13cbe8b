// The window over the state: the logo it uploads, and what a frame asks of the window.
#include "app/window/retail_window.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/core/texts.hpp"
#include "app/headless_ui.hpp"
#include "app/sales/sales.hpp"
#include "app/sales/texts.hpp"
#include "app/screen_fixture.hpp"
#include "app/window/texts.hpp"

namespace brovik::app {
namespace {

using namespace std::chrono_literals;

TEST(RetailWindow, UploadsTheLogoOnce) {
  SignedInWindow window;
  testing::RecordingUi ui;
  RetailWindow retail(std::move(window.app_), ui);
  ASSERT_EQ(ui.uploads.size(), 1u);
  EXPECT_EQ(ui.uploads[0].name, "brovik-logo");
  EXPECT_EQ(ui.uploads[0].width, 64);
  EXPECT_EQ(ui.uploads[0].height, 64);
  EXPECT_EQ(ui.uploads[0].bytes, 16384u);
  EXPECT_NE(retail.state().logo, nullptr);
}

TEST(RetailWindow, AFrameWaitingForTheWorkerKeepsItsSpinnerTurning) {
  SignedInWindow window;
  testing::RecordingUi ui;
  RetailWindow retail(std::move(window.app_), ui);
  HeadlessUi headless;
  headless.draw_with([&] { retail.update(ui); });
  // At start the main worker restores the saved session: the form waits with a spinner.
  headless.frame();
  EXPECT_NE(std::find(ui.redraw_after.begin(), ui.redraw_after.end(), 100ms), ui.redraw_after.end());
  EXPECT_NE(std::find(ui.redraw_after.begin(), ui.redraw_after.end(), 1000ms), ui.redraw_after.end());
  // Once it has answered, the idle window asks only for its once-a-second frame.
  ASSERT_EQ(window.peers().main_events.try_send(worker::event::SessionRestored{std::optional<api::SaleScope>()}),
            TrySend::Sent);
  ui.redraw_after.clear();
  headless.frame();
  EXPECT_FALSE(main_busy(retail.state()));
  EXPECT_EQ(ui.redraw_after, std::vector<std::chrono::milliseconds>{1000ms});
}

TEST(RetailWindow, AFrameInWhichTheCashierChoseASectionAsksForTheNextOne) {
  SignedInWindow window;
  window.sign_in();
  testing::RecordingUi ui;
  RetailWindow retail(std::move(window.app_), ui);
  HeadlessUi headless;
  headless.draw_with([&] { retail.update(ui); });
  headless.frame();
  const ImRect shift = headless.item("navigation/navigation-scroll", static_cast<int>(Section::Shift), text::section_shift);
  ui.redraw_after.clear();
  headless.frame();
  EXPECT_EQ(std::count(ui.redraw_after.begin(), ui.redraw_after.end(), 0ms), 0) << "nothing changed yet";
  headless.click(shift);
  ASSERT_EQ(retail.state().section, Section::Shift);
  EXPECT_EQ(std::count(ui.redraw_after.begin(), ui.redraw_after.end(), 0ms), 1);
}

TEST(RetailWindow, AFrameInWhichAWindowClosedAsksForTheNextOne) {
  SignedInWindow window;
  window.sign_in();
  payment_of(window.app()).prepared_intent = brovik::testing::valid_intent();
  testing::RecordingUi ui;
  RetailWindow retail(std::move(window.app_), ui);
  HeadlessUi headless;
  headless.draw_with([&] { retail.update(ui); });
  headless.frame();
  headless.frame();
  ui.redraw_after.clear();
  headless.frame();
  EXPECT_EQ(std::count(ui.redraw_after.begin(), ui.redraw_after.end(), 0ms), 0) << "nothing changed yet";
  // The close button takes effect after the window was drawn; what is on screen still shows it.
  ASSERT_NE(headless.window("Оплата наличными"), nullptr);
  headless.click(headless.close_button("Оплата наличными"));
  ASSERT_FALSE(payment_of(retail.state()).prepared_intent);
  EXPECT_EQ(std::count(ui.redraw_after.begin(), ui.redraw_after.end(), 0ms), 1);
}

// A floating window is hidden in the frame it opens in while its content is measured: that frame
// asks for the next one, in which it shows, whether it opens for the first time or again.
TEST(RetailWindow, AFrameInWhichAFloatingWindowWasMeasuredAsksForTheNextOne) {
  SignedInWindow window;
  window.sign_in();
  testing::RecordingUi ui;
  RetailWindow retail(std::move(window.app_), ui);
  HeadlessUi headless;
  headless.draw_with([&] { retail.update(ui); });
  headless.frame();
  headless.frame();
  for (const char* opening : {"the first opening", "opened again"}) {
    SCOPED_TRACE(opening);
    sales_of(retail.state()).sales_window_open = true;
    ui.redraw_after.clear();
    headless.frame();
    const ImGuiWindow* sales = headless.window(text::sales_window_title);
    ASSERT_NE(sales, nullptr);
    EXPECT_TRUE(sales->Hidden);
    EXPECT_EQ(std::count(ui.redraw_after.begin(), ui.redraw_after.end(), 0ms), 1);
    ui.redraw_after.clear();
    headless.frame();
    EXPECT_FALSE(sales->Hidden);
    EXPECT_EQ(std::count(ui.redraw_after.begin(), ui.redraw_after.end(), 0ms), 0) << "shown, nothing changed";
    sales_of(retail.state()).sales_window_open = false;
    headless.frame();
    headless.frame();
  }
}

}  // namespace
}  // namespace brovik::app
