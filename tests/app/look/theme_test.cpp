/*
 * Checks apply_light_theme in a Dear ImGui context that has no window. One test lays out a button
 * and a text field and measures their heights, the gap between them and the button's padding.
 * Another shows the theme sets the same colours and paddings whatever style came before it. A
 * third checks that Colour packs its channels as IM_COL32 does.
 */
#include "app/look/theme.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cstring>

#include "platform/ui_fonts.hpp"

namespace brovik::app {
namespace {

// A Dear ImGui context with the program's fonts, drawing without a window.
class HeadlessFrame : public ::testing::Test {
 protected:
  // Each test gets its own context, made here and destroyed in the destructor. A null IniFilename
  // keeps ImGui from reading or writing a settings file, and NewFrame needs DisplaySize and
  // DeltaTime set.
  HeadlessFrame() {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1280, 820);
    io.DeltaTime = 1.0f / 60;
    const auto fonts = platform::add_ui_fonts(*io.Fonts);
    EXPECT_TRUE(fonts);
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    // The font atlas must be built before NewFrame. The pixel data itself is not used.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
  }
  ~HeadlessFrame() override { ImGui::DestroyContext(); }
};

TEST_F(HeadlessFrame, ButtonsAndFieldsAreAsHighAsTheInteractiveHeightAndTenPointsApart) {
  apply_light_theme(ImGui::GetStyle());
  ImGui::NewFrame();
  ImGui::Begin("theme", nullptr, ImGuiWindowFlags_AlwaysAutoResize);
  ImGui::Button("В корзину");
  const ImVec2 button_min = ImGui::GetItemRectMin(), button_max = ImGui::GetItemRectMax();
  const float text_width = ImGui::CalcTextSize("В корзину").x;
  static char field[32] = "";
  ImGui::InputText("##field", field, sizeof field);
  const ImVec2 field_min = ImGui::GetItemRectMin(), field_max = ImGui::GetItemRectMax();
  ImGui::End();
  ImGui::Render();

  // Both items must be 34 points high.
  EXPECT_FLOAT_EQ(button_max.y - button_min.y, 34);
  EXPECT_FLOAT_EQ(field_max.y - field_min.y, 34);
  // The field's top minus the button's bottom is the vertical gap between the two rows.
  EXPECT_FLOAT_EQ(field_min.y - button_max.y, 10);
  // An ImGui button is its text plus horizontal frame padding on each side, so 14 points a side
  // gives text + 28.
  EXPECT_FLOAT_EQ(button_max.x - button_min.x, text_width + 2 * 14);
}

TEST_F(HeadlessFrame, TheLightThemeIsTheSameWhateverStyleWasThereBefore) {
  ImGuiStyle fresh;
  apply_light_theme(fresh);
  struct Case {
    const char* name;
    void (*colours)(ImGuiStyle*);
  };
  const Case cases[] = {{"dark", ImGui::StyleColorsDark}, {"classic", ImGui::StyleColorsClassic}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ImGuiStyle before;
    c.colours(&before);
    // Scaling by 1.5 changes every padding, so equal paddings below show the theme sets them
    // outright rather than keeping or scaling what was there.
    before.ScaleAllSizes(1.5f);
    apply_light_theme(before);
    // The whole Colors array is compared byte for byte, so every colour slot must match.
    EXPECT_EQ(std::memcmp(before.Colors, fresh.Colors, sizeof fresh.Colors), 0);
    EXPECT_EQ(before.FramePadding.y, fresh.FramePadding.y);
    EXPECT_EQ(before.WindowPadding.x, fresh.WindowPadding.x);
  }
}

TEST(Colour, PacksAsDearImGuiDoes) {
  EXPECT_EQ(colour::accent.u32(), IM_COL32(0, 167, 231, 255));
  EXPECT_EQ((Colour{1, 2, 3, 4}).u32(), IM_COL32(1, 2, 3, 4));
}

}  // namespace
}  // namespace brovik::app
