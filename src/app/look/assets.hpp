#pragma once
// The program's own marks, drawn by assets/draw_marks.py and built into the executable.
#include <cstdint>
#include <span>

namespace brovik::app {

// The window and taskbar icon: a 512 × 512 8-bit RGBA PNG file.
std::span<const std::uint8_t> icon_png();

// The header logo: 64 × 64 pixels of unmultiplied 8-bit RGBA, row by row.
inline constexpr int kLogoSize = 64;
std::span<const std::uint8_t> logo_rgba();

}  // namespace brovik::app
