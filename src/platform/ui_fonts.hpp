#pragma once
// The window's typeface: DejaVu Sans from the system's fonts, with Latin, Cyrillic and the
// signs the Russian texts use ("—", "₽", "№", "…", "«»"), at the program's text sizes. It only
// fills a Dear ImGui font atlas, so headless tests use it as the window does.
#include <functional>
#include <memory>
#include <string>

#include "base/result.hpp"

struct ImFont;
struct ImFontAtlas;

namespace brovik::platform {

// Text sizes in points. Buttons use the body text.
namespace text_size {
inline constexpr float body = 14.0f;
inline constexpr float heading = 24.0f;
inline constexpr float small = 12.0f;
}  // namespace text_size

enum class FontWeight { Regular, Bold };

struct UiFonts {
  ImFont* body = nullptr;  // the atlas's default font
  ImFont* heading = nullptr;
  ImFont* small = nullptr;
  ImFont* body_bold = nullptr;
};

// Adds the fonts to an atlas that holds none yet (they are its first ones), rasterised for `scale` pixels per point, and
// makes Body the default. The failure is a text for the "Error: " line.
Result<UiFonts, std::string> add_ui_fonts(ImFontAtlas& atlas, float scale = 1.0f);

// The fonts `add_ui_fonts` put into `atlas`.
UiFonts ui_fonts(const ImFontAtlas& atlas);

// A further size or weight (a screen's large title), at the scale of the atlas's Body font.
// Null when the font file cannot be read.
ImFont* add_ui_font(ImFontAtlas& atlas, float size, FontWeight weight);

// The faces an application adds after the window's own (`add_ui_font`); it touches nothing but
// the atlas, which is built on a thread of its own.
using AddFonts = std::function<void(ImFontAtlas&)>;

// A new atlas holding the window's fonts for `scale` and then the application's, rasterised,
// with the texture's pixels in the form the window uploads. It uses no toolkit context, so it
// can run on another thread while none exists. The failure is a text for the "Error: " line.
Result<std::unique_ptr<ImFontAtlas>, std::string> build_font_atlas(float scale, const AddFonts& more);

}  // namespace brovik::platform
