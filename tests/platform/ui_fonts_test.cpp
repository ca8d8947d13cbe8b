/*
 * Checks that add_ui_fonts puts four text sizes into a Dear ImGui atlas with the Cyrillic and
 * typographic signs the texts use, that further sizes follow the atlas scale, and that the font
 * files are found through XDG_DATA_DIRS, with a Russian error message and an empty atlas when they
 * are missing.
 */
#include "platform/ui_fonts.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <filesystem>

#include "platform/texts.hpp"
#include "support/temp_folder.hpp"

namespace brovik::platform {
namespace {

using brovik::testing::ScopedEnv;
using brovik::testing::TempFolder;

// Builds the atlas as the window's first frame does, without a GPU.
void build(ImFontAtlas& atlas) {
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  // Asking for the texture data builds the atlas on the CPU. Glyphs can only be looked up once it
  // is built.
  atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
  ASSERT_NE(pixels, nullptr);
}

TEST(UiFonts, EveryTextSizeHasTheSignsOfTheRussianTexts) {
  ImFontAtlas atlas;
  const auto fonts = add_ui_fonts(atlas);
  ASSERT_TRUE(fonts) << fonts.error();
  build(atlas);
  struct Font {
    const char* name;
    ImFont* font;
    float size;
  };
  const Font all[] = {{"body", fonts->body, 14}, {"heading", fonts->heading, 24}, {"small", fonts->small, 12},
                      {"body bold", fonts->body_bold, 14}};
  // "₽" "№" "—" "…" "«" "»" "ё" "Ё", and the letters at the ends of the alphabet.
  const ImWchar signs[] = {0x20BD, 0x2116, 0x2014, 0x2026, 0x00AB, 0x00BB, 0x0451, 0x0401, 0x0410, 0x044F, 'A', 'z'};
  for (const auto& f : all) {
    SCOPED_TRACE(f.name);
    ASSERT_NE(f.font, nullptr);
    EXPECT_EQ(f.font->FontSize, f.size);
    // Without a fallback, a missing sign gives null instead of the replacement glyph, so each gap
    // is caught.
    for (const ImWchar c : signs) EXPECT_NE(f.font->FindGlyphNoFallback(c), nullptr) << "U+" << std::hex << c;
  }
  EXPECT_EQ(atlas.Fonts[0], fonts->body) << "the first font is Dear ImGui's default";
  // ui_fonts finds in the atlas the same fonts that add_ui_fonts returned.
  const auto found = ui_fonts(atlas);
  EXPECT_EQ(found.heading, fonts->heading);
  EXPECT_EQ(found.small, fonts->small);
}

TEST(UiFonts, FurtherSizesFollowTheAtlasScale) {
  ImFontAtlas atlas;
  // A scale of 2 doubles every size: body 14 becomes 28, and a title asked at 34 becomes 68.
  ASSERT_TRUE(add_ui_fonts(atlas, 2.0f));
  ImFont* title = add_ui_font(atlas, 34, FontWeight::Bold);
  ASSERT_NE(title, nullptr);
  build(atlas);
  EXPECT_EQ(ui_fonts(atlas).body->FontSize, 28);
  EXPECT_EQ(title->FontSize, 68);
  EXPECT_NE(title->FindGlyphNoFallback(0x20BD), nullptr);
}

TEST(UiFonts, TheFontIsFoundInTheDataFoldersOfTheSystem) {
  TempFolder data;
  const auto font_dir = data.path() / "fonts" / "TTF";
  std::filesystem::create_directories(font_dir);
  for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/" + std::string(file), font_dir / file);
  {
    // A relative entry and a folder that does not exist come before the folder that holds
    // fonts/TTF, and the search still succeeds.
    ScopedEnv dirs("XDG_DATA_DIRS", "relative/ignored:" + (data.path() / "nothing").string() + ":" + data.path().string());
    ImFontAtlas atlas;
    EXPECT_TRUE(add_ui_fonts(atlas));
  }
  {
    ScopedEnv dirs("XDG_DATA_DIRS", (data.path() / "nothing").string());
    ImFontAtlas atlas;
    const auto fonts = add_ui_fonts(atlas);
    ASSERT_FALSE(fonts);
    EXPECT_EQ(fonts.error(), "Не найден шрифт DejaVu Sans (пакет fonts-dejavu-core).");
    // A failed search leaves no font in the atlas.
    EXPECT_TRUE(atlas.Fonts.empty());
  }
}

}  // namespace
}  // namespace brovik::platform
