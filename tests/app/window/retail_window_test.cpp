// The window over the state: the logo it uploads, and what a frame asks of the window.
#include "app/window/retail_window.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "app/core/texts.hpp"
#include "app/headless_ui.hpp"
#include "app/sales/sales.hpp"
#include "app/sales/texts.hpp"
#include "app/screen_fixture.hpp"
#include "app/window/texts.hpp"

namespace brovik::app {
namespace {

using namespace std::chrono_literals;

// The window over a signed-in state, drawn headless through its own frame, and what its frames
// asked of the window.
struct SignedInRetailWindow {
  // `prepare` sets the state up before the window takes it.
  explicit SignedInRetailWindow(const std::function<void(RetailApp&)>& prepare = {}) {
    window.sign_in();
    if (prepare) prepare(window.app());
    retail = std::make_unique<RetailWindow>(std::move(window.app_), ui);
    headless.draw_with([this] { retail->update(ui); });
  }
  RetailApp& state() { return retail->state(); }
  long next_frames_asked() const { return std::count(ui.redraw_after.begin(), ui.redraw_after.end(), 0ms); }

  SignedInWindow window;
  testing::RecordingUi ui;
  std::unique_ptr<RetailWindow> retail;
  HeadlessUi headless;
};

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
  SignedInRetailWindow w;
  w.headless.frame();
  const ImRect shift =
      w.headless.item("navigation/navigation-scroll", static_cast<int>(Section::Shift), text::section_shift);
  w.ui.redraw_after.clear();
  w.headless.frame();
  EXPECT_EQ(w.next_frames_asked(), 0) << "nothing changed yet";
  w.headless.click(shift);
  ASSERT_EQ(w.state().section, Section::Shift);
  EXPECT_EQ(w.next_frames_asked(), 1);
}

TEST(RetailWindow, AFrameInWhichAWindowClosedAsksForTheNextOne) {
  SignedInRetailWindow w([](RetailApp& app) { payment_of(app).prepared_intent = brovik::testing::valid_intent(); });
  w.headless.frame();
  w.headless.frame();
  w.ui.redraw_after.clear();
  w.headless.frame();
  EXPECT_EQ(w.next_frames_asked(), 0) << "nothing changed yet";
  // The close button takes effect after the window was drawn; what is on screen still shows it.
  ASSERT_NE(w.headless.window("Оплата наличными"), nullptr);
  w.headless.click(w.headless.close_button("Оплата наличными"));
  ASSERT_FALSE(payment_of(w.state()).prepared_intent);
  EXPECT_EQ(w.next_frames_asked(), 1);
}

// A floating window is hidden in the frame it opens in while its content is measured: that frame
// asks for the next one, in which it shows, whether it opens for the first time or again.
TEST(RetailWindow, AFrameInWhichAFloatingWindowWasMeasuredAsksForTheNextOne) {
  SignedInRetailWindow w;
  w.headless.frame();
  w.headless.frame();
  for (const char* opening : {"the first opening", "opened again"}) {
    SCOPED_TRACE(opening);
    sales_of(w.state()).sales_window_open = true;
    w.ui.redraw_after.clear();
    w.headless.frame();
    const ImGuiWindow* sales = w.headless.window(text::sales_window_title);
    ASSERT_NE(sales, nullptr);
    EXPECT_TRUE(sales->Hidden);
    EXPECT_EQ(w.next_frames_asked(), 1);
    w.ui.redraw_after.clear();
    w.headless.frame();
    EXPECT_FALSE(sales->Hidden);
    EXPECT_EQ(w.next_frames_asked(), 0) << "shown, nothing changed";
    sales_of(w.state()).sales_window_open = false;
    w.headless.frame();
    w.headless.frame();
  }
}

}  // namespace
}  // namespace brovik::app
