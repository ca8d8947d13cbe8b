// The shared looks: a line ending with an ellipsis and centred lines within their room, the
// accent button's size and its disabled state, the printer list, the toolkit's edit buffers
// emptied once a secret field is left, and what a frame notes kept with its toolkit context.
#include "app/look/widgets.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <string>
#include <vector>

#include "app/cut_texts.hpp"
#include "app/headless_ui.hpp"

namespace brovik::app {
namespace {

// Draws `contents` in a plain toolkit window "test".
template <class Contents>
void in_window(Contents&& contents) {
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(900, 600));
  ImGui::Begin("test", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
  contents();
  ImGui::End();
}

// What `draw` lays out in a room 160 points wide at the window's left, and the texts it cut.
struct InRoom {
  ImRect item;
  float leftmost_glyph = 0.0f;
  std::vector<CutText> cut;
};
template <class Draw>
InRoom in_room(Draw&& draw) {
  HeadlessUi ui;
  InRoom laid_out;
  ui.draw_with([&] {
    in_window([&] {
      const ImVec2 at = ImGui::GetCursorScreenPos();
      ImGui::PushClipRect(at, ImVec2(at.x + 160.0f, at.y + 200.0f), true);
      const ContentEnd room_end(at.x + 160.0f);
      ImDrawList* list = ImGui::GetWindowDrawList();
      const int before = list->VtxBuffer.Size;
      draw();
      laid_out.item = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
      laid_out.leftmost_glyph = FLT_MAX;
      for (int v = before; v < list->VtxBuffer.Size; ++v)
        laid_out.leftmost_glyph = std::min(laid_out.leftmost_glyph, list->VtxBuffer[v].pos.x - at.x);
      laid_out.item.Translate(ImVec2(-at.x, -at.y));
      ImGui::PopClipRect();
    });
  });
  ui.frame();
  CutTextWatch watch;
  ui.frame();
  laid_out.cut = watch.cut();
  return laid_out;
}

float width_of(const char* line) {
  return ImGui::GetFont()->CalcTextSizeA(ImGui::GetFontSize(), FLT_MAX, 0.0f, line).x;
}

TEST(TextLooks, ALineLongerThanItsRoomEndsWithAnEllipsisInsideIt) {
  float width = 0.0f;
  const InRoom whole = in_room([&] {
    text("Куртка ветровка", {.ellipsis = true});
    width = width_of("Куртка ветровка");
  });
  EXPECT_TRUE(whole.cut.empty()) << listed(whole.cut);
  EXPECT_EQ(whole.item.GetWidth(), width);

  const InRoom cut = in_room([] { text("Артикул: SVV-KR-00002-PNK-48", {.ellipsis = true}); });
  EXPECT_TRUE(cut.cut.empty()) << listed(cut.cut);
  EXPECT_LE(cut.item.GetWidth(), 160.0f);
  // All but less than a sign of the room is used.
  EXPECT_GT(cut.item.GetWidth(), 145.0f);
  EXPECT_EQ(cut.item.GetHeight(), whole.item.GetHeight()) << "one line";
}

TEST(TextLooks, CentredLinesBreakWithinTheirRoom) {
  const std::string_view hint = "Отсканируйте штрихкод или нажмите + для выбора из каталога.";
  float width = 0.0f;
  const InRoom one_line = in_room([&] {
    centred_text("В продаже", {});
    width = width_of("В продаже");
  });
  const InRoom lines = in_room([&] { centred_text(hint, {}); });
  EXPECT_TRUE(lines.cut.empty()) << listed(lines.cut);
  EXPECT_EQ(lines.item.GetWidth(), 160.0f);
  EXPECT_GE(lines.item.GetHeight(), 3.0f * one_line.item.GetHeight()) << "a line for each few words";
  // A short line stands in the middle.
  EXPECT_NEAR(one_line.leftmost_glyph, (160.0f - width) / 2.0f, 2.0f);
}

TEST(StyledButton, KeepsItsMinimumSizeAndGrowsWithItsText) {
  HeadlessUi ui;
  ImVec2 short_size;
  ImVec2 long_size;
  ui.draw_with([&] {
    in_window([&] {
      styled_button("В корзину");
      short_size = ImGui::GetItemRectSize();
      styled_button("Наличные получены · напечатать чек");
      long_size = ImGui::GetItemRectSize();
    });
  });
  ui.frame();
  EXPECT_EQ(short_size.x, 120.0f);
  EXPECT_EQ(short_size.y, 42.0f);
  EXPECT_GT(long_size.x, 120.0f);
  EXPECT_EQ(long_size.y, 42.0f);
}

TEST(StyledButton, ReportsClicksOnlyWhileEnabled) {
  HeadlessUi ui;
  bool disabled = false;
  int clicks = 0;
  ui.draw_with([&] {
    in_window([&] {
      ImGui::BeginDisabled(disabled);
      if (styled_button("Сохранить настройки")) ++clicks;
      ImGui::EndDisabled();
    });
  });
  ui.frame();
  const ImRect button = ui.item("test", "Сохранить настройки");
  ui.click(button);
  EXPECT_EQ(clicks, 1);
  disabled = true;
  ui.click(button);
  EXPECT_EQ(clicks, 1);
}

TEST(PrinterEntries, AClickOnAnotherPrinterChoosesIt) {
  HeadlessUi ui;
  const std::array<std::string, 3> printers{"Этикетки", "Офис", "Этикетки-2"};
  std::string chosen = "Офис";
  int changes = 0;
  ui.draw_with([&] {
    in_window([&] {
      if (printer_entries(printers, chosen)) ++changes;
    });
  });
  ui.frame();
  ui.click(ui.item("test", 1, "Офис"));
  EXPECT_EQ(chosen, "Офис");
  EXPECT_EQ(changes, 0);
  ui.click(ui.item("test", 2, "Этикетки-2"));
  EXPECT_EQ(chosen, "Этикетки-2");
  EXPECT_EQ(changes, 1);
}

TEST(SecretField, TheToolkitKeepsNoCopyOnceTheFieldIsLeft) {
  HeadlessUi ui;
  Secret password;
  std::string other;
  ui.draw_with([&] {
    in_window([&] {
      secret_field("##secret", password, 64, {.masked = true});
      text_field("##other", other, 64, {});
    });
    scrub_idle_text_edit();
  });
  ui.frame();
  ui.click(ui.item("test", "##secret"));
  ui.type("topsecret");
  ASSERT_EQ(password.view(), "topsecret");
  ui.click(ImVec2(800, 500));  // an empty place: the field gives up the keyboard
  const ImGuiInputTextState& state = ImGui::GetCurrentContext()->InputTextState;
  auto all_zero = [](const auto& vector) {
    for (int i = 0; i < vector.Capacity; ++i)
      if (vector.Data[i] != 0) return false;
    return true;
  };
  EXPECT_TRUE(all_zero(state.TextW));
  EXPECT_TRUE(all_zero(state.TextA));
  EXPECT_TRUE(all_zero(state.InitialTextA));
  // The field takes its text again from the secret when it is used next.
  ui.click(ui.item("test", "##secret"));
  ui.type("!");
  EXPECT_EQ(password.view(), "topsecret!");
}

// What a frame notes for the window, a spinner drawn or a floating window measured, belongs to
// the toolkit context it was drawn in: a frame of another context with the same count says nothing
// of it.
TEST(FrameMarks, AFrameOfOneContextSaysNothingOfAnothers) {
  struct Seen {
    bool spinner = false;
    bool next_frame = false;
  };
  HeadlessUi busy;
  Seen in_busy;
  busy.draw_with([&] {
    in_window([] { spinner(); });
    keep_next_window_inside("floating");
    ImGui::Begin("floating", nullptr, ImGuiWindowFlags_NoSavedSettings);
    ImGui::TextUnformatted("measured in its first frame");
    ImGui::End();
    in_busy = {spinner_drawn(), floating_windows_settle()};
  });
  HeadlessUi idle;
  Seen in_idle{true, true};
  idle.draw_with([&] {
    in_window([] {});
    in_idle = {spinner_drawn(), floating_windows_settle()};
  });
  busy.frame();
  idle.frame();
  ASSERT_EQ(ImGui::GetFrameCount(), 1);
  EXPECT_TRUE(in_busy.spinner);
  EXPECT_TRUE(in_busy.next_frame);
  EXPECT_FALSE(in_idle.spinner);
  EXPECT_FALSE(in_idle.next_frame);
}

}  // namespace
}  // namespace brovik::app
