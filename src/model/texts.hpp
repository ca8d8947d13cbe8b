#pragma once
// The texts of the records' checks and the screens' helpers, named by meaning, so that the
// code and its tests compare against the same constant. Keep the texts byte for byte.
#include <string_view>

namespace brovik::text {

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

}  // namespace brovik::text
