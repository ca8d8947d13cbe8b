#pragma once
// The sale section's texts: the sale screen with its scan field and lines, and the cart panel
// with the customer picker. Keep them byte for byte, "ё" included.
#include <string_view>

namespace brovik::text {

// ---- cart panel and customer picker ----
inline constexpr std::string_view draft_saved = "Черновик сохранён на этом компьютере.";
inline constexpr std::string_view cart_total_heading = "Итого";
inline constexpr std::string_view customer_label = "Клиент · необязательно";
inline constexpr std::string_view no_customer = "Без клиента";
inline constexpr std::string_view customer_search_hint = "Имя, телефон или почта";
inline constexpr std::string_view add_customer_button = "Добавить клиента";
inline constexpr std::string_view customer_name_hint = "Имя клиента";
inline constexpr std::string_view customer_phone_hint = "Телефон — необязательно";
inline constexpr std::string_view customer_email_hint = "Email — необязательно";
inline constexpr std::string_view customer_kept_locally =
    "Клиент сохранится локально и будет передан в Brovik в составе зарегистрированной продажи.";
inline constexpr std::string_view save_customer_button = "Сохранить клиента";
inline constexpr std::string_view items_count_prefix = "Товаров: ";
inline constexpr std::string_view prices_partly_missing = "Для части товаров цена не задана.";
inline constexpr std::string_view sale_settings_confirmed = "Цены в рублях · настройки продажи подтверждены";
inline constexpr std::string_view sale_settings_needed = "Перед оплатой задайте настройки продажи в разделе Оборудование.";
inline constexpr std::string_view pay_card_button = "Оплата картой";
inline constexpr std::string_view pay_card_unavailable =
    "Для Сбера нужен комплект интеграции и банковская настройка терминала.";
inline constexpr std::string_view pay_cash_button = "Оплата наличными";
inline constexpr std::string_view checkout_prepared = "Оплата подготовлена";
inline constexpr std::string_view checkout_paid = "Наличные приняты · ожидается чек";
inline constexpr std::string_view checkout_finishing = "Завершаем фискальный чек";
inline constexpr std::string_view check_and_continue = "Проверить результат и продолжить";
inline constexpr std::string_view cancel_preparation_button = "Отменить подготовку…";
inline constexpr std::string_view sales_waiting_prefix = "Продажи · ожидают Brovik: ";
inline constexpr std::string_view clear_cart_button = "Очистить корзину…";
inline constexpr std::string_view clear_cart_question = "Очистить текущий черновик?";
inline constexpr std::string_view clear_cart_confirm = "Очистить";
inline constexpr std::string_view clear_cart_cancel = "Отмена";

// ---- sale screen ----
inline constexpr std::string_view scan_hint = "Сканируйте штрихкод товара";
inline constexpr std::string_view add_from_catalogue = "Добавить товары из каталога";
inline constexpr std::string_view add_products_title = "Добавить товары в продажу";
inline constexpr std::string_view sale_empty = "В продаже пока нет товаров";
inline constexpr std::string_view sale_empty_hint = "Отсканируйте штрихкод или нажмите + для выбора из каталога.";
inline constexpr std::string_view line_price_prefix = "Цена: ";
inline constexpr std::string_view line_price_missing = "Цена не указана";
inline constexpr std::string_view line_fewer = "−";  // the minus sign U+2212
inline constexpr std::string_view line_more = "+";
inline constexpr std::string_view line_remove = "Удалить";
inline constexpr std::string_view line_details_separator = " · ";

}  // namespace brovik::text
