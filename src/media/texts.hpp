#pragma once
// The texts of the photo cache. Keep the texts byte for byte.
#include <string_view>

namespace brovik::text {

// ---- photo cache settings ----
inline constexpr std::string_view photo_settings_invalid = "Некорректные настройки кэша фотографий.";
inline constexpr std::string_view photo_folder_not_absolute = "Укажите полный путь к папке фотографий.";
inline constexpr std::string_view photo_data_folder_not_found = "Не найден каталог данных.";

}  // namespace brovik::text
