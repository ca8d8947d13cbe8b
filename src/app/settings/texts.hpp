#pragma once
// The settings' texts: the tabs, the equipment tab around the forms it shows. Keep them byte
// for byte, "ё" included.
#include <string_view>

namespace brovik::text {

// The section's tabs and the session's refresh switch.
inline constexpr std::string_view settings_tab_connection = "Подключение к Brovik";
inline constexpr std::string_view settings_tab_equipment = "Оборудование";
inline constexpr std::string_view settings_tab_photos = "Фотографии и кэш";
inline constexpr std::string_view auto_refresh_catalogue = "Обновлять каталог каждые 5 минут";

// ---- equipment settings tab ----
inline constexpr std::string_view equipment_heading = "Оборудование";
inline constexpr std::string_view register_heading = "Фискальная касса текущего магазина";
inline constexpr std::string_view register_serial_label = "Заводской номер кассы";
inline constexpr std::string_view register_library_label = "Путь к библиотеке ДККТ 10";
inline constexpr std::string_view register_host_label = "Локальный IPv4-адрес Power";
inline constexpr std::string_view register_host_note =
    "Порт 54345. ФФД 1.2 требует отдельной спецификации производителя.";
inline constexpr std::string_view register_com_label = "COM-порт";
inline constexpr std::string_view register_service_port_label = "Порт локальной службы VikiDriver";
inline constexpr std::string_view register_cashier_label = "Имя кассира";
inline constexpr std::string_view register_cashier_inn_label = "ИНН кассира (если используется)";
inline constexpr std::string_view save_register_connection = "Сохранить подключение";
inline constexpr std::string_view check_register_connection = "Проверить связь";
inline constexpr std::string_view sale_heading = "Продажа в текущем магазине";
inline constexpr std::string_view sale_settings_hint = "СНО и ставка должны соответствовать регистрации кассы и продаваемым товарам.";
inline constexpr std::string_view card_prices_rub = "Использовать цену карточки Brovik в рублях для розничной продажи";
inline constexpr std::string_view sale_goods_note =
    "Поддерживаются штучные немаркированные товары. Касса сверяется с ИНН организации из Brovik.";
inline constexpr std::string_view save_sale_settings = "Сохранить настройки продажи";
inline constexpr std::string_view card_terminal_heading = "Терминал оплаты картой";
inline constexpr std::string_view card_terminal_description =
    "Сбер: UPOS; Т-Банк: Smart Sale. Для ВТБ и Альфа-Банка нужен комплект интеграции конкретного терминала от банка. "
    "Подключение банковских терминалов в этой версии ещё не реализовано.";
inline constexpr std::string_view card_terminal_note =
    "Оплата картой и фискальный чек — отдельные операции. Сборка приложения для Linux не подтверждает совместимость "
    "банковского USB-драйвера с Linux.";
inline constexpr std::string_view label_printer_heading = "Принтер этикеток";
inline constexpr std::string_view label_printer_hint =
    "Добавьте принтер и установите размер этикетки в настройках операционной системы.";
inline constexpr std::string_view save_default_printer = "Сохранить принтер по умолчанию";
inline constexpr std::string_view label_printing_note =
    "Печать доступна из строки товара и из карточки справа. Используются шаблоны товаров из Brovik и стандартная "
    "этикетка розницы.";

}  // namespace brovik::text
