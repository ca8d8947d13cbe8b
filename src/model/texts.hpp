#pragma once
// Every text the cashier can see, grouped by area and named by meaning, so that the code
// and its tests compare against the same constant. Keep the texts byte for byte.
#include <string_view>

namespace brovik::text {

// ---- shared ----
inline constexpr std::string_view unsupported_format = "Данные имеют неподдерживаемый формат.";

// ---- catalogue product ----
inline constexpr std::string_view invalid_product_card = "Некорректная карточка товара Brovik.";

// ---- customer ----
inline constexpr std::string_view invalid_customer = "Укажите имя клиента и проверьте телефон и почту.";

// ---- cart ----
inline constexpr std::string_view cart_quantity_limit = "Достигнут предел количества товара.";
inline constexpr std::string_view cart_too_many_lines = "В корзине слишком много позиций.";

// ---- sale ----
// Also the store's text for a sale, a checkout phase or an operation id that fails its check.
inline constexpr std::string_view sale_check_failed =
    "Не удалось проверить сохранённую продажу. Автоматическая отправка остановлена.";

// ---- checkout ----
inline constexpr std::string_view card_payment_unavailable =
    "Оплата картой недоступна до подключения банковского комплекта интеграции.";
inline constexpr std::string_view payment_check_failed =
    "Не удалось проверить сохранённую оплату. Повторная оплата заблокирована.";
inline constexpr std::string_view marked_product_refused =
    "Для продажи нужен актуальный немаркированный товар. Обновите каталог; маркированные товары требуют "
    "кассовой проверки кодов.";
inline constexpr std::string_view sale_settings_incomplete =
    "В настройках магазина выберите СНО и НДС и подтвердите использование цены карточки в рублях.";
inline constexpr std::string_view cashier_missing = "Укажите кассира в настройках оборудования.";

// ---- fiscal register ----
inline constexpr std::string_view register_no_valid_answer =
    "Касса не ответила корректно. Проверьте драйвер, подключение и заводской номер.";
inline constexpr std::string_view register_result_unknown =
    "Результат операции на кассе неизвестен. Не повторяйте её: сначала проверьте смену и документы на самой кассе.";
inline constexpr std::string_view register_config_invalid =
    "Проверьте заводской номер кассы, порт и реквизиты кассира.";
inline constexpr std::string_view evotor_address_not_local = "Для Эвотор укажите локальный IPv4-адрес кассы.";
inline constexpr std::string_view register_serial_mismatch =
    "Заводской номер подключённой кассы не совпадает с настройкой. Команда не отправлена.";
inline constexpr std::string_view shift_state_forbids = "Состояние кассовой смены не позволяет выполнить эту операцию.";
inline constexpr std::string_view register_busy = "Другая операция с кассой ещё выполняется.";

// ---- screen helpers ----
inline constexpr std::string_view scan_product_barcode = "Отсканируйте штрихкод товара.";
inline constexpr std::string_view barcode_of_several_products =
    "Штрихкод относится к нескольким товарам. Выберите товар вручную.";
inline constexpr std::string_view barcode_not_found = "Товар с таким штрихкодом не найден.";
inline constexpr std::string_view time_unknown = "время неизвестно";

// ---- sign-in errors ----
inline constexpr std::string_view session_invalid = "Сессия недействительна. Войдите в Brovik снова.";
inline constexpr std::string_view code_required = "Введите код двухфакторной авторизации.";
inline constexpr std::string_view challenge_required = "Введите код двухфакторной авторизации Brovik.";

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
inline constexpr std::string_view stock_request_invalid = "Некорректный запрос остатков.";
inline constexpr std::string_view stock_record_invalid = "Некорректный остаток товара.";
inline constexpr std::string_view too_many_product_variants = "Слишком много вариантов товара.";
inline constexpr std::string_view customer_limit_reached = "Достигнут лимит локальной базы клиентов.";
inline constexpr std::string_view local_customers_too_many = "Локальная база клиентов превышает лимит.";

// ---- photo cache settings ----
inline constexpr std::string_view photo_settings_invalid = "Некорректные настройки кэша фотографий.";
inline constexpr std::string_view photo_folder_not_absolute = "Укажите полный путь к папке фотографий.";
inline constexpr std::string_view photo_data_folder_not_found = "Не найден каталог данных.";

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
