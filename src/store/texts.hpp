/*
 * Message texts for the local store's failures, one inline constexpr string_view each, so every
 * file that includes the header shares the same object and nothing is allocated. Callers wrap
 * them, as SignInError::message does in the stock snapshot code, and show them to the cashier.
 */
#pragma once
// The texts of the local store's failures. Keep the texts byte for byte.
#include <string_view>

namespace brovik::text {

// ---- local store ----
inline constexpr std::string_view store_failure = "Не удалось прочитать или сохранить локальную базу.";
inline constexpr std::string_view app_data_folder_not_found = "Не найден каталог данных приложения.";
inline constexpr std::string_view data_folder_not_created = "Не удалось создать каталог данных.";
inline constexpr std::string_view store_from_newer_version = "База создана более новой версией приложения.";
inline constexpr std::string_view settings_too_large = "Настройки превышают допустимый размер.";
inline constexpr std::string_view catalog_too_many_products = "Каталог превышает лимит первой версии.";
inline constexpr std::string_view catalog_too_large = "Каталог превышает допустимый объём.";
inline constexpr std::string_view catalog_duplicate_products = "Brovik вернул повторяющиеся товары. Повторите импорт.";
inline constexpr std::string_view local_catalog_too_large = "Локальный каталог превышает допустимый объём.";
inline constexpr std::string_view local_catalog_too_many_products = "Локальный каталог превышает лимит.";
// Returned by save_stock_snapshots when the store id is below 1 or a save holds more than
// kMaxStockSnapshots (500) records, before any row is written.
inline constexpr std::string_view stock_request_invalid = "Некорректный запрос остатков.";
// Returned while saving stock when a product id is below 1, a location exceeds 4096 bytes, or the
// JSON payload cannot be made, exceeds 16,384 characters or is not UTF-8; the whole save is then
// rolled back.
inline constexpr std::string_view stock_record_invalid = "Некорректный остаток товара.";
// Returned by read_stock_snapshot when more than 500 product ids are asked for; nothing is read.
inline constexpr std::string_view too_many_product_variants = "Слишком много вариантов товара.";
inline constexpr std::string_view customer_limit_reached = "Достигнут лимит локальной базы клиентов.";
inline constexpr std::string_view local_customers_too_many = "Локальная база клиентов превышает лимит.";

// ---- drafts and checkouts ----
inline constexpr std::string_view store_cart_invalid = "Некорректная корзина магазина.";
inline constexpr std::string_view cart_line_quantity_invalid = "Некорректное количество товара в корзине.";
inline constexpr std::string_view customer_not_in_store = "Клиент не найден в локальной базе этого кабинета.";
inline constexpr std::string_view draft_frozen_by_checkout =
    "Текущая оплата ещё не завершена. Состав чека изменять нельзя.";
inline constexpr std::string_view cart_changed = "Корзина изменилась. Проверьте сумму заново.";
inline constexpr std::string_view checkout_already_active =
    "Сначала завершите текущую оплату. Повторное списание заблокировано.";
inline constexpr std::string_view outbox_full_before_checkout =
    "Очередь продаж заполнена. Восстановите связь с Brovik перед новой оплатой.";

// ---- sales and the outbox ----
inline constexpr std::string_view outbox_full =
    "Слишком много неотправленных продаж. Сначала восстановите обмен с Brovik.";

}  // namespace brovik::text
