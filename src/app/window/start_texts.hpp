#pragma once
// The texts of the main window's start: its name, which is also its title, and the failure of
// its icon.
#include <string_view>

namespace brovik::text {

inline constexpr std::string_view app_name = "Brovik Розница";
inline constexpr std::string_view app_icon_not_loaded = "Не удалось загрузить иконку приложения.";

}  // namespace brovik::text
