#pragma once
// The texts of the window's start-up failures, for the "Error: " line.
#include <string_view>

namespace brovik::text {

// Followed by the windowing library's own description of the failure.
inline constexpr std::string_view window_failed = "Не удалось открыть окно программы: ";
inline constexpr std::string_view window_font_missing =
    "Не найден шрифт DejaVu Sans (пакет fonts-dejavu-core).";

}  // namespace brovik::text
