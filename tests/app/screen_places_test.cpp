// Where the screens put things, in headless frames of the 1280 × 820 window: the floating
// windows open over the central area with the header and the navigation in sight.
#include <gtest/gtest.h>

#include <functional>

#include "app/headless_ui.hpp"
#include "app/retail_window.hpp"
#include "app/screen_fixture.hpp"

namespace brovik::app {
namespace {

using testing::sellable_product;

class ScreenPlaces : public ::testing::Test, public SignedInWindow {
 protected:
  ScreenPlaces() {
    sign_in();
    ui_.draw_with([this] {
      begin_photo_frame(app().session.photos);
      draw_frame(app(), false);
    });
    ui_.frame();
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) ui_.frame();
  }

  HeadlessUi ui_;
};

TEST_F(ScreenPlaces, FloatingWindowsOpenOverTheCentralArea) {
  const Product product = sellable_product(10, "Футболка", 15000);
  struct Case {
    const char* window;
    std::function<void(RetailApp&)> open;
    std::function<void(RetailApp&)> close;
  };
  const Case cases[] = {
      {"Фотография товара", [&](RetailApp& a) { open_photo_window(a, product); }, close_photo_window},
      {"Печать этикетки товара", [&](RetailApp& a) { print_product_label(a, product); }, close_label_dialog},
      {"Продажи и отправка в Brovik", [](RetailApp& a) { a.session.outbox.sales_window_open = true; },
       [](RetailApp& a) { a.session.outbox.sales_window_open = false; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window);
    // Opened twice: the second time it comes back to the same place.
    for (int opening = 0; opening < 2; ++opening) {
      app().print_busy = false;
      c.open(app());
      frames(2);
      const ImGuiWindow* window = ui_.window(c.window);
      ASSERT_NE(window, nullptr);
      const ImGuiWindow* header = ui_.window("header");
      const ImGuiWindow* navigation = ui_.window("navigation");
      EXPECT_GE(window->Pos.y, header->Pos.y + header->Size.y) << "below the header";
      EXPECT_GE(window->Pos.x, navigation->Pos.x + navigation->Size.x) << "right of the navigation";
      c.close(app());
      frames(1);
      ASSERT_EQ(ui_.window(c.window), nullptr);
    }
  }
}

}  // namespace
}  // namespace brovik::app
