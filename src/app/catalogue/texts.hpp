#pragma once
// The catalogue's texts: the import and its status block, the section «Товары», its list and
// rows. Keep them byte for byte, "ё" included.
#include <string_view>

namespace brovik::text {

// Main worker and session
inline constexpr std::string_view import_finished_prefix = "Импорт завершён: ";
inline constexpr std::string_view import_finished_suffix = " товаров сохранено на компьютере.";

// Catalogue import status ("{}" stands where a number or a time goes)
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
inline constexpr std::string_view import_hint_store = "Нажмите «Обновить из Brovik», чтобы загрузить каталог.";
inline constexpr std::string_view import_hint_no_store = "Для импорта выберите доступный магазин.";
inline constexpr std::string_view catalogue_imported_count = "Товары загружены: {}";
inline constexpr std::string_view catalogue_last_update = "Последнее успешное обновление: {}";
inline constexpr std::string_view catalogue_came_empty =
    "Brovik вернул пустой каталог. Проверьте кабинет и доступ к товарам.";

// Catalogue screen and product card ("{}" stands where a number or a text goes)
inline constexpr std::string_view catalogue_search_hint = "Поиск по названию, артикулу, штрихкоду или характеристике";
inline constexpr std::string_view picker_search_hint = "Название, артикул, штрихкод или характеристика";
inline constexpr std::string_view refresh_from_brovik = "Обновить из Brovik";
inline constexpr std::string_view catalogue_match_count = "Товаров: {}";
inline constexpr std::string_view group_by_model = "По моделям";
inline constexpr std::string_view catalogue_loading = "Загрузка каталога…";
// A model's count of variants, in the form its number takes (model/text_helpers.hpp).
inline constexpr std::string_view model_variants_one = "{} вариант";
inline constexpr std::string_view model_variants_few = "{} варианта";
inline constexpr std::string_view model_variants = "{} вариантов";
inline constexpr std::string_view expand_sizes = "Развернуть размеры";
inline constexpr std::string_view collapse_sizes = "Свернуть размеры";
inline constexpr std::string_view expand_mark = "+";
inline constexpr std::string_view collapse_mark = "−";
inline constexpr std::string_view photo_pending = "…";
inline constexpr std::string_view photo_placeholder = "Фото";
inline constexpr std::string_view article_line = "Артикул: {}";
inline constexpr std::string_view barcode_line = "ШК: {}";
inline constexpr std::string_view print_label = "Печать этикетки";
inline constexpr std::string_view to_cart = "В корзину";

}  // namespace brovik::text
