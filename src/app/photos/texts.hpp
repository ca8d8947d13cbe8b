/*
 * Russian interface strings for the photo settings tab, the photo preload's progress and status
 * lines, and the product photo window, kept as compile-time string views with no storage or code
 * of their own. Several are fragments meant to be joined with counts or reasons, so their leading
 * and trailing spaces and punctuation belong to the text.
 */
#pragma once
// The photos' texts: the photo tab, the preload and the window «Фотография товара». Keep them
// byte for byte, "ё" included.
#include <string_view>

namespace brovik::text {

// Photos
inline constexpr std::string_view preload_stopped_prefix = "Предзагрузка остановлена: ";
// Ends in a colon with no trailing space, unlike the stopped prefix above it.
inline constexpr std::string_view preload_finished_label = "Предзагрузка завершена:";
inline constexpr std::string_view preload_running_label = "Предзагрузка:";
// Spaces on both sides, so it can sit between two counts.
inline constexpr std::string_view preload_of = " из ";
// Starts with a space and a middle dot and ends with a space, so it joins onto a line already
// written.
inline constexpr std::string_view preload_unavailable = " · недоступно: ";
inline constexpr std::string_view preload_nothing = "В каталоге пока нет фотографий для предзагрузки.";
// Already holds "0" and the trailing space, so only a total needs to follow.
inline constexpr std::string_view preload_started_prefix = "Предзагрузка: 0 из ";
inline constexpr std::string_view preload_still_ending =
    "Предыдущая предзагрузка ещё завершается. Повторите через несколько секунд.";

// ---- photo settings, preload and the photo window ----
inline constexpr std::string_view photos_heading = "Фотографии товаров";
inline constexpr std::string_view photos_offline_note = "Сохранённые фотографии доступны без сети после входа в Brovik.";
inline constexpr std::string_view photo_cache_enabled = "Кэшировать фотографии на компьютере";
inline constexpr std::string_view photo_preload_after_import = "Предзагружать все фотографии после импорта";
inline constexpr std::string_view photo_folder_label = "Папка на компьютере";
// The folder field's placeholder: an empty folder means the application's standard folder.
inline constexpr std::string_view photo_folder_hint = "Пусто — стандартная папка приложения";
inline constexpr std::string_view photo_limit_label = "Лимит папки, МБ";
// Says a separate directory per account and user is made inside the chosen folder, and that
// existing files are not deleted.
inline constexpr std::string_view photo_folder_note =
    "В выбранной папке создаётся отдельный каталог для этого кабинета и пользователя. Существующие файлы не удаляются.";
inline constexpr std::string_view photo_settings_save = "Сохранить настройки";
inline constexpr std::string_view photo_settings_saved = "Настройки фотографий сохранены.";
inline constexpr std::string_view photo_profile_folder = "Каталог фотографий этого профиля:";
inline constexpr std::string_view preload_now = "Предзагрузить фотографии сейчас";
inline constexpr std::string_view preload_stop = "Остановить";
inline constexpr std::string_view preload_stopped = "Предзагрузка остановлена.";
inline constexpr std::string_view photo_window_title = "Фотография товара";
inline constexpr std::string_view photo_none_in_brovik = "У товара нет фотографии в Brovik.";
inline constexpr std::string_view photo_retry = "Повторить загрузку";

}  // namespace brovik::text
