/*
 * Holds the label area's user-facing texts as inline constexpr string_view constants, grouped by
 * the template checks, the render job and the data that placeholders read. Each including file
 * shares the same definitions, with nothing to allocate or build at run time.
 */
#pragma once
// The label area's texts, named by meaning. Keep them byte for byte.
#include <string_view>

namespace brovik::text {

// ---- templates ----
inline constexpr std::string_view label_template_unsupported =
    "Шаблон этикетки не поддерживается или содержит некорректные размеры.";
inline constexpr std::string_view label_template_wrong_category = "Шаблон не подходит к категории товара.";
inline constexpr std::string_view label_default_template_name = "Розница · товар, цена и штрихкод";

// ---- the render job ----
inline constexpr std::string_view label_random_unavailable = "Недоступен безопасный генератор печати.";
inline constexpr std::string_view label_module_missing = "Не найден модуль печати.";
inline constexpr std::string_view label_render_not_started = "Не удалось запустить формирование этикетки.";
// One literal split over two source lines; the message sends the cashier back to the template, the
// data or the standard template.
inline constexpr std::string_view label_render_failed =
    "Не удалось сформировать этикетку. Проверьте шаблон и наличие данных; попробуйте стандартный шаблон.";
inline constexpr std::string_view label_web_view_unavailable = "Недоступен системный WebView для этикеток.";
inline constexpr std::string_view label_render_window_title = "Brovik Розница — формирование этикетки";

// ---- the data a label's placeholders read ----
inline constexpr std::string_view label_price_not_given = "не указана";
// These four are headings for the brand, category, materials and description values in the data
// that placeholders read.
inline constexpr std::string_view label_attribute_brand = "Бренд";
inline constexpr std::string_view label_attribute_category = "Категория";
inline constexpr std::string_view label_attribute_materials = "Состав";
inline constexpr std::string_view label_attribute_description = "Описание";

}  // namespace brovik::text
