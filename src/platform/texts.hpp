#pragma once
// The texts of the program's start-up failures, for the "Error: " line.
#include <string_view>

namespace brovik::text {

// Followed by the windowing library's own description of the failure.
inline constexpr std::string_view window_failed = "Не удалось открыть окно программы: ";
inline constexpr std::string_view window_font_missing =
    "Не найден шрифт DejaVu Sans (пакет fonts-dejavu-core).";

// A test seam that names an address set to what it does not take: the variable, the form it
// takes and which hosts that form allows follow, in this order.
inline constexpr std::string_view test_seam_refused = "Тестовая переменная окружения не принята, запуск остановлен: ";
inline constexpr std::string_view test_seam_form = ", ожидается «";
inline constexpr std::string_view test_seam_hosts = "», где ХОСТ — 127.x.x.x, [::1] или localhost.";

}  // namespace brovik::text
