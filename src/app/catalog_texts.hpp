#pragma once
// The texts of the catalogue's list, card and import status, named by meaning. Keep them byte
// for byte. "{}" stands where a number or a time goes.
#include <string_view>

namespace brovik::text {

// ---- product card ----
inline constexpr std::string_view no_value = "—";
inline constexpr std::string_view stock_cell_unknown = "Ячейка не указана";

// ---- catalogue import status ----
inline constexpr std::string_view catalogue_loaded_count = "Загружено товаров: {}";
inline constexpr std::string_view catalogue_updated_at = "Обновлено {}";
inline constexpr std::string_view import_running = "Идёт импорт товаров из Brovik";
inline constexpr std::string_view import_stage_connecting = "Подключаемся к кабинету и проверяем магазин…";
inline constexpr std::string_view import_stage_pages = "Получено: {} товаров · загружается страница {}";
inline constexpr std::string_view import_stage_saving = "Сохраняем {} товаров на этом компьютере…";
inline constexpr std::string_view import_elapsed = "Прошло {} с. Товары появятся после полного сохранения.";
inline constexpr std::string_view import_failed = "Импорт не завершён";
inline constexpr std::string_view import_previous_kept = "Предыдущий каталог сохранён: {} товаров.";
inline constexpr std::string_view catalogue_not_loaded = "Товары ещё не загружены";
inline constexpr std::string_view import_hint_store = "Нажмите «Импорт из Brovik», чтобы загрузить каталог.";
inline constexpr std::string_view import_hint_no_store = "Для импорта выберите доступный магазин.";
inline constexpr std::string_view catalogue_imported_count = "Товары загружены: {}";
inline constexpr std::string_view catalogue_last_update = "Последнее успешное обновление: {}";
inline constexpr std::string_view catalogue_came_empty =
    "Brovik вернул пустой каталог. Проверьте кабинет и доступ к товарам.";

}  // namespace brovik::text
