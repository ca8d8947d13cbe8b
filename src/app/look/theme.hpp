#pragma once
// The window's look: Dear ImGui's light style with the program's colours, borders, corner radii
// and spacing, and the named colours the screens paint with. The light theme is the only one:
// Dear ImGui has no notion of the desktop's dark theme, so nothing can switch the window to it.
//
// The text sizes (Body 14, Heading 24, Small 12; buttons in Body) are the fonts of
// platform/ui_fonts.hpp; Body is the atlas's default font.
#include <cstdint>

#include <imgui.h>

#include "platform/ui_fonts.hpp"

namespace brovik::app {

// An sRGB colour, opaque unless said.
struct Colour {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;

  constexpr ImU32 u32() const {
    return (ImU32{a} << IM_COL32_A_SHIFT) | (ImU32{b} << IM_COL32_B_SHIFT) | (ImU32{g} << IM_COL32_G_SHIFT) |
           (ImU32{r} << IM_COL32_R_SHIFT);
  }
  ImVec4 vec4() const { return ImVec4(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f); }
};

namespace colour {
inline constexpr Colour text{30, 43, 64};
inline constexpr Colour weak_text{105, 123, 145};
// The brand blue: header fill, accent button, selection, links, hovered borders.
inline constexpr Colour accent{0, 167, 231};
inline constexpr Colour white{255, 255, 255};
inline constexpr Colour widget_border{222, 231, 241};
inline constexpr Colour hovered_fill{232, 248, 255};
inline constexpr Colour pressed_fill{218, 242, 253};
// Behind the central area, and the striped rows of grids.
inline constexpr Colour panel_fill{242, 247, 252};
inline constexpr Colour faint_fill{242, 247, 252};
// The side panels, status bar, cards and floating windows.
inline constexpr Colour window_fill{255, 255, 255};
// A failure said where it happened (the import's error box, the scan field's line).
inline constexpr Colour error_text{180, 40, 55};
inline constexpr Colour header_fill = accent;
}  // namespace colour

// Corner radius, spacing and the height every interactive widget has, in points.
namespace metric {
inline constexpr float corner_radius = 8.0f;
inline constexpr float border_width = 1.0f;
inline constexpr float item_spacing = 10.0f;
inline constexpr float button_padding_x = 14.0f;
inline constexpr float button_padding_y = 9.0f;
inline constexpr float interactive_height = 34.0f;
}  // namespace metric

// Overwrites `style` with the light theme for text drawn in a font of `font_size` points (the
// default font's): the frame padding is chosen so that buttons and fields are
// `metric::interactive_height` high.
void apply_light_theme(ImGuiStyle& style, float font_size = platform::text_size::body);

}  // namespace brovik::app
