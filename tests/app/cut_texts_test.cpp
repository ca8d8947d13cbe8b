// The watch over the texts a headless frame draws (app/cut_texts.hpp): it tells a text cut off at
// its clip rectangle, whether or not a glyph of it crosses the edge, from one that fits, wraps,
// ends with an ellipsis, goes on where its window scrolls or is a field's value, scrolled or not;
// a line drawn right after a field and a drag's value are measured as any other text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <functional>
#include <string>
#include <vector>

#include "app/cut_texts.hpp"
#include "app/headless_ui.hpp"
#include "app/look/widgets.hpp"

namespace brovik::app {
namespace {

bool names(const std::vector<CutText>& cut, std::string_view text) {
  return std::any_of(cut.begin(), cut.end(), [&](const CutText& c) { return c.text == text; });
}

// The window the cases draw in, 300 × 200 points, the whole display.
void begin_watched_window() {
  ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
  ImGui::SetNextWindowSize(ImVec2(300.0f, 200.0f));
  ImGui::Begin("watched", nullptr, ImGuiWindowFlags_NoDecoration);
}

// What `draw` draws in the watched window, watched in the frame after the first.
class Watched {
 public:
  Watched() : ui_(ImVec2(300.0f, 200.0f)) {}

  // The texts cut, and how many of the texts `draw` drew the watch measured (the toolkit's own
  // fallback window draws its title in every frame).
  std::vector<CutText> cut(const std::function<void()>& draw, std::size_t* measured = nullptr) {
    const CutTextWatch* watching = nullptr;
    ui_.draw_with([&] {
      begin_watched_window();
      const std::size_t before = watching != nullptr ? watching->seen() : 0;
      draw();
      if (watching != nullptr && measured != nullptr) *measured = watching->seen() - before;
      ImGui::End();
    });
    ui_.frame();
    CutTextWatch watch;
    watching = &watch;
    ui_.frame();
    return watch.cut();
  }

 private:
  HeadlessUi ui_;
};

// A line the room cuts in the space between two words: the glyph before the space ends inside
// it and the next starts past it, so the toolkit leaves that one and the rest out, and nothing
// drawn crosses the room's edge.
TEST(CutTextWatch, TellsATextCutBetweenTwoGlyphsThatTheDrawListsDoNotShow) {
  const std::string_view whole = "Артикул: SVV-KR-00002-PNK-48";
  const std::string_view shown = "Артикул:";
  Watched watched;
  bool drawn = false;
  bool nothing_crosses = true;
  const auto cut = watched.cut([&] {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImFont* font = ImGui::GetFont();
    const auto width = [&](std::string_view part) {
      return font->CalcTextSizeA(ImGui::GetFontSize(), FLT_MAX, 0.0f, part.data(), part.data() + part.size()).x;
    };
    // Halfway through the space.
    const float edge = at.x + (width(shown) + width("Артикул: ")) / 2.0f;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    ImGui::PushClipRect(at, ImVec2(edge, at.y + 40.0f), true);
    const int before = draw->VtxBuffer.Size;
    ImGui::TextUnformatted(whole.data(), whole.data() + whole.size());
    drawn = draw->VtxBuffer.Size > before;
    for (int v = before; v < draw->VtxBuffer.Size; ++v) nothing_crosses &= draw->VtxBuffer[v].pos.x <= edge;
    ImGui::PopClipRect();
  });
  ASSERT_TRUE(drawn);
  EXPECT_TRUE(nothing_crosses) << "the draw lists show a glyph across the edge: not the case meant";
  EXPECT_TRUE(names(cut, whole)) << listed(cut);
}

TEST(CutTextWatch, TellsCutTextsFromTextsThatFit) {
  const std::string_view line = "Комплект постельного белья поплин";
  // What the watch makes of the line: cut, measured and whole, or left alone as a field's value.
  enum class Seen { cut, whole, skipped };
  struct Case {
    const char* name;
    std::function<void()> draw;
    Seen seen;
  };
  const Case cases[] = {
      {"a line in a room narrower than it", [&] {
         const ImVec2 at = ImGui::GetCursorScreenPos();
         ImGui::PushClipRect(at, ImVec2(at.x + 120.0f, at.y + 40.0f), true);
         ImGui::TextUnformatted(line.data(), line.data() + line.size());
         ImGui::PopClipRect();
       }, Seen::cut},
      {"a line wider than its window", [&] {
         ImGui::SetCursorPosX(150.0f);
         ImGui::TextUnformatted(line.data(), line.data() + line.size());
       }, Seen::cut},
      {"a button's label wider than the button", [&] { ImGui::Button(line.data(), ImVec2(120.0f, 0.0f)); }, Seen::cut},
      {"a line whose lower half the room cuts", [&] {
         const ImVec2 at = ImGui::GetCursorScreenPos();
         ImGui::PushClipRect(at, ImVec2(at.x + 280.0f, at.y + 6.0f), true);
         ImGui::TextUnformatted(line.data(), line.data() + line.size());
         ImGui::PopClipRect();
       }, Seen::cut},
      {"a field's hint wider than the field", [&] {
         char typed[64] = "";
         ImGui::SetNextItemWidth(120.0f);
         ImGui::InputTextWithHint("##field", line.data(), typed, sizeof typed);
       }, Seen::cut},
      {"a field's value wider than the field, which scrolls in it", [&] {
         char typed[64] = "Комплект постельного белья поплин";
         ImGui::SetNextItemWidth(120.0f);
         ImGui::InputText("##field", typed, sizeof typed);
       }, Seen::skipped},
      {"a line beside a field, past the window's edge", [&] {
         char typed[64] = "Комплект постельного белья поплин";
         ImGui::SetNextItemWidth(120.0f);
         ImGui::InputText("##field", typed, sizeof typed);
         ImGui::SameLine();
         text(line, {});
       }, Seen::cut},
      {"a line below a field, within the window", [&] {
         char typed[64] = "Комплект постельного белья поплин";
         ImGui::SetNextItemWidth(120.0f);
         ImGui::InputText("##field", typed, sizeof typed);
         text(line, {});
       }, Seen::whole},
      // The drags' format is all text: what they show is the line itself.
      {"a drag value wider than the drag", [&] {
         int value = 0;
         ImGui::SetNextItemWidth(120.0f);
         ImGui::DragInt("##drag", &value, 1.0f, 0, 0, line.data());
       }, Seen::cut},
      {"a drag value within the drag", [&] {
         int value = 0;
         ImGui::SetNextItemWidth(280.0f);
         ImGui::DragInt("##drag", &value, 1.0f, 0, 0, line.data());
       }, Seen::whole},
      {"the same line ending with an ellipsis", [&] {
         const ImVec2 at = ImGui::GetCursorScreenPos();
         ImGui::RenderTextEllipsis(ImGui::GetWindowDrawList(), at, ImVec2(at.x + 120.0f, at.y + 40.0f), at.x + 120.0f,
                                   at.x + 120.0f, line.data(), line.data() + line.size(), nullptr);
       }, Seen::whole},
      {"the same line wrapped in the room", [&] {
         ImGui::PushTextWrapPos(120.0f);
         ImGui::TextUnformatted(line.data(), line.data() + line.size());
         ImGui::PopTextWrapPos();
       }, Seen::whole},
      {"the screens' own wrapped text", [&] {
         ImGui::PushClipRect(ImGui::GetCursorScreenPos(), ImVec2(130.0f, 200.0f), true);
         ImGui::BeginChild("narrow", ImVec2(120.0f, 100.0f));
         text(line, {.wrap = true});
         ImGui::EndChild();
         ImGui::PopClipRect();
       }, Seen::whole},
      {"rows going on below a list's view, which scrolls", [&] {
         ImGui::BeginChild("list", ImVec2(280.0f, 50.0f));
         for (int i = 0; i < 10; ++i) ImGui::TextUnformatted(line.data(), line.data() + line.size());
         ImGui::EndChild();
       }, Seen::whole},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Watched watched;
    std::size_t measured = 0;
    const auto cut = watched.cut(c.draw, &measured);
    EXPECT_EQ(names(cut, line), c.seen == Seen::cut) << listed(cut);
    if (c.seen == Seen::skipped) {
      EXPECT_EQ(measured, 0u) << "the field's value was measured";
    } else {
      EXPECT_GT(measured, 0u) << "the watch measured none of the texts drawn";
    }
  }
}

// The value the cashier types into a field too narrow for it scrolls inside the field, starting
// left of the field's box: it is still the field's own, not a text cut off.
TEST(CutTextWatch, LeavesAFieldsValueScrolledAsTheCashierTypesAlone) {
  const std::string_view line = "Комплект постельного белья поплин";
  HeadlessUi ui(ImVec2(300.0f, 200.0f));
  char typed[64] = "";
  ui.draw_with([&] {
    begin_watched_window();
    ImGui::SetNextItemWidth(120.0f);
    ImGui::InputText("##field", typed, sizeof typed);
    ImGui::End();
  });
  ui.frame();
  ui.click(ui.item("watched", "##field"));
  ui.type(std::string(line).c_str());
  CutTextWatch watch;
  ui.frame();
  ASSERT_EQ(std::string_view(typed), line);
  EXPECT_GT(ImGui::GetCurrentContext()->InputTextState.ScrollX, 0.0f) << "the value does not scroll: not the case meant";
  EXPECT_TRUE(watch.cut().empty()) << listed(watch.cut());
}

}  // namespace
}  // namespace brovik::app
