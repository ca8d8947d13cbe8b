#pragma once
// The texts of product photos: the cache settings, the cache folder, the addresses and the
// download. Keep the texts byte for byte.
#include <string_view>

namespace brovik::text {

// ---- photo cache settings ----
inline constexpr std::string_view photo_settings_invalid = "Некорректные настройки кэша фотографий.";
inline constexpr std::string_view photo_folder_not_absolute = "Укажите полный путь к папке фотографий.";
inline constexpr std::string_view photo_data_folder_not_found = "Не найден каталог данных.";

// ---- photo cache folder ----
inline constexpr std::string_view photo_folder_invalid = "Некорректная папка фотографий.";
inline constexpr std::string_view photo_folder_not_a_folder = "Папка кэша не должна быть ссылкой или файлом.";
inline constexpr std::string_view photo_folder_not_created = "Не удалось создать папку фотографий.";
inline constexpr std::string_view photo_folder_not_listed = "Не удалось прочитать папку фотографий.";
inline constexpr std::string_view photo_folder_too_many_files = "В папке фотографий слишком много файлов.";
inline constexpr std::string_view photo_folder_not_examined = "Не удалось проверить кэш фотографий.";
inline constexpr std::string_view cached_photo_not_read = "Не удалось прочитать сохранённую фотографию.";
inline constexpr std::string_view cached_photo_unfit = "Некорректный файл в кэше фотографий.";
inline constexpr std::string_view cached_photo_too_large = "Слишком большая сохранённая фотография.";
inline constexpr std::string_view photo_folder_full = "Достигнут лимит папки фотографий. Увеличьте его в настройках.";
inline constexpr std::string_view photo_not_saved_to_folder = "Не удалось сохранить фотографию в папку.";
inline constexpr std::string_view photo_not_written = "Не удалось сохранить фотографию. Проверьте свободное место.";
inline constexpr std::string_view photo_save_not_finished = "Не удалось завершить сохранение фотографии.";

// ---- photo addresses and download ----
inline constexpr std::string_view photo_address_refused = "Недопустимый адрес фотографии товара.";
inline constexpr std::string_view photo_host_not_found = "Не удалось найти сервер фотографии.";
inline constexpr std::string_view photo_host_address_refused = "Адрес сервера фотографии недопустим.";
inline constexpr std::string_view photo_client_not_built = "Не удалось подключить фотографии.";
inline constexpr std::string_view photo_no_connection = "Нет соединения для загрузки фотографии.";
inline constexpr std::string_view photo_unavailable = "Фотография товара сейчас недоступна.";
inline constexpr std::string_view photo_not_downloaded = "Не удалось загрузить фотографию товара.";
inline constexpr std::string_view photo_too_large = "Фотография превышает допустимый размер.";
inline constexpr std::string_view photo_unreadable = "Не удалось прочитать фотографию товара.";

}  // namespace brovik::text
