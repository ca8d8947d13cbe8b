#pragma once
// The window's own texts: the header, the status bar, the navigation with the store choice, the
// placeholder sections and the session check (the sections' names and the session's lines are
// the core's, core/texts.hpp). Keep them byte for byte, "ё" included.
#include <string_view>

namespace brovik::text {

// ---- header and status bar ----
inline constexpr std::string_view product_name = "Brovik Розница";
inline constexpr std::string_view product_tagline = "Рабочее место розничного магазина";
inline constexpr std::string_view early_version = "Ранняя версия · 0.0.1";
inline constexpr std::string_view status_signed_out = "Brovik · Розничная торговля";
inline constexpr std::string_view status_idle = "Все изменения корзины сохраняются автоматически";

// ---- navigation ----
inline constexpr std::string_view current_store = "Текущий магазин";
inline constexpr std::string_view store_choice_prompt = "Выберите магазин";
inline constexpr std::string_view no_own_stores = "Нет доступных собственных складов. Проверьте права в Brovik.";
inline constexpr std::string_view catalogue_count = "В каталоге: {} товаров";
inline constexpr std::string_view catalogue_updated = "Обновлено: {}";
inline constexpr std::string_view outbox_queue = "Продаж в очереди Brovik: {}";

// ---- session check ----
inline constexpr std::string_view session_check = "Проверка сессии Brovik…";

// ---- placeholder sections ----
inline constexpr std::string_view returns_heading = "Возвраты от покупателей";
inline constexpr std::string_view returns_description = "Раздел будет доступен после подключения фискальных продаж.";
inline constexpr std::string_view returns_item_search = "Поиск исходной продажи и частичный возврат";
inline constexpr std::string_view returns_item_refund = "Возврат наличными или на исходный банковский платёж";
inline constexpr std::string_view returns_item_reason = "Причина, состояние товара и дополнительные инструкции";
inline constexpr std::string_view returns_item_marking = "Проверка маркировки и чек возврата";
inline constexpr std::string_view orders_heading = "Онлайн-заказы магазина";
inline constexpr std::string_view orders_description = "Раздел будет подключён к заказам выбранного склада Brovik.";
inline constexpr std::string_view orders_item_store = "Заказы только текущего магазина";
inline constexpr std::string_view orders_item_picking = "Сборка по ячейкам, сканирование и маркировка";
inline constexpr std::string_view orders_item_statuses = "Разрешённые переходы статусов";
inline constexpr std::string_view orders_item_stock =
    "Остатки передаются на маркетплейсы через существующие настройки Brovik";
inline constexpr std::string_view placeholder_item = "• {}";
inline constexpr std::string_view placeholder_note =
    "Эти операции пока не выполняются. Доступные функции: импорт каталога, поиск и локальная корзина.";

}  // namespace brovik::text
