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
inline constexpr std::string_view sale_heading = "Продажа в текущем магазине";
inline constexpr std::string_view sale_settings_hint = "СНО и ставка должны соответствовать регистрации кассы и продаваемым товарам.";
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
