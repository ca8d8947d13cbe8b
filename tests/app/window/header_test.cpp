// The header as the cashier sees it: its pixels, drawn over the accent that fills it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/core/workers.hpp"
#include "app/headless_ui.hpp"
#include "app/look/theme.hpp"
#include "app/screen_fixture.hpp"
#include "app/window/retail_window.hpp"

namespace brovik::app {
namespace {

// How far apart two colours are: the sum of their channels' differences (0 to 765).
int colour_distance(ImU32 a, ImU32 b) {
  int sum = 0;
  for (const int shift : {IM_COL32_R_SHIFT, IM_COL32_G_SHIFT, IM_COL32_B_SHIFT}) {
    sum += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
  }
  return sum;
}

TEST(Header, ItsSpinnerStandsOutFromTheFillWhileTheMainWorkerHasACommandOut) {
  SignedInWindow window;
  window.sign_in();
  HeadlessUi ui;
  ui.draw_with(window.app(), [&] { draw_frame(window.app(), false); });
  ASSERT_TRUE(send_worker_command(window.app(), worker::command::LoadStock{{1}, kStore}));
  ASSERT_TRUE(main_busy(window.app()));
  ui.frame();
  const ImGuiWindow* header = ui.window("header");
  ASSERT_NE(header, nullptr);
  const HeadlessUi::Picture picture = ui.picture();

  // The fill, read in the header's top margin, where nothing is drawn over it.
  const int top = static_cast<int>(header->Pos.y);
  const int bottom = static_cast<int>(header->Pos.y + header->Size.y);
  const ImU32 fill = picture.at(static_cast<int>(header->Pos.x + header->Size.x / 2.0f), top + 2);
  EXPECT_EQ(fill, colour::header_fill.u32());

  // The spinner is a text line's square at the right end of the header's row, an item's spacing
  // after the version text: all that is drawn between that text and the right margin.
  const int right = static_cast<int>(header->ContentRegionRect.Max.x);
  const int side = static_cast<int>(ImGui::GetIO().Fonts->Fonts[0]->FontSize);
  int standing_out = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = right - side; x < right; ++x) {
      if (colour_distance(picture.at(x, y), fill) >= 200) ++standing_out;
    }
  }
  // Its arc is about 25 points long and 2 wide.
  EXPECT_GE(standing_out, 20);
}

}  // namespace
}  // namespace brovik::app
