#pragma once
// The texts of the connection to the web service, the session and the sign-in. Keep the
// texts byte for byte.
#include <string_view>

namespace brovik::text {

// ---- client and answers ----
inline constexpr std::string_view client_not_built = "Не удалось создать подключение Brovik.";
inline constexpr std::string_view reply_unreadable = "Не удалось получить ответ Brovik.";
inline constexpr std::string_view reply_too_large = "Ответ Brovik превышает допустимый размер.";

// ---- token renewal ----
inline constexpr std::string_view auth_server_unreachable = "Нет соединения с сервером авторизации Brovik.";
inline constexpr std::string_view renewal_refused = "Сервер временно не обновил сессию Brovik. Повторите позже.";

// ---- saved session ----
inline constexpr std::string_view session_store_failed =
    "Не удалось обратиться к защищённому хранилищу сессии ОС. Повторите вход; пароль не сохраняется.";

// ---- sign-in ----
inline constexpr std::string_view login_input_invalid = "Введите логин и пароль Brovik.";
inline constexpr std::string_view no_connection = "Нет соединения с Brovik.";
inline constexpr std::string_view sign_in_refused = "Не удалось войти. Проверьте данные и доступ к Brovik.";
inline constexpr std::string_view yandex_two_factor_unsupported =
    "Сервер не поддерживает безопасное подтверждение Яндекса с 2FA. Войдите по паролю.";

// ---- account and rights ----
inline constexpr std::string_view no_connection_data_kept = "Нет соединения с Brovik. Локальные данные сохранены.";
inline constexpr std::string_view operation_not_confirmed = "Brovik не подтвердил операцию. Повторите позже.";
inline constexpr std::string_view no_stock_rights = "Недостаточно прав Brovik для просмотра остатков.";
inline constexpr std::string_view cashier_rights_unchecked = "Не удалось проверить права кассира в Brovik.";
inline constexpr std::string_view cashier_restrictions_unchecked =
    "Не удалось проверить ограничения кассира в Brovik. Повторите попытку.";

// ---- stock ----
inline constexpr std::string_view stock_request_refused = "Недоступный магазин или список товаров.";
inline constexpr std::string_view stock_answer_invalid = "Некорректный ответ об остатках.";
inline constexpr std::string_view stock_cell_invalid = "Некорректная ячейка хранения.";

// ---- sale submission ----
inline constexpr std::string_view sales_no_connection =
    "Нет связи с Brovik. Продажи сохранены и будут отправлены после восстановления сети.";
inline constexpr std::string_view no_sale_rights = "Недостаточно прав Brovik для передачи розничных продаж.";
inline constexpr std::string_view sales_not_enabled =
    "В Brovik ещё не включён приём продаж из приложения. Продажи сохранены и ожидают отправки.";
inline constexpr std::string_view sale_not_confirmed =
    "Brovik не подтвердил продажу. Она остаётся в очереди; проверьте данные, права и остатки.";

// ---- catalogue import ----
inline constexpr std::string_view import_timed_out = "Превышено время импорта. Повторите загрузку.";
inline constexpr std::string_view catalog_page_out_of_bounds = "Каталог превышает лимит или изменился во время импорта.";
inline constexpr std::string_view catalog_changed = "Каталог изменился во время импорта. Повторите загрузку.";
inline constexpr std::string_view catalog_over_budget = "Каталог превышает допустимый объём. Прежние данные сохранены.";
inline constexpr std::string_view catalog_over_product_limit = "В первой версии поддерживается до 50 000 товаров.";
inline constexpr std::string_view catalog_incomplete = "Не удалось загрузить полный каталог. Прежние данные сохранены.";
// The card of a product the service sent without any name.
inline constexpr std::string_view product_without_name = "Без названия";
// The characteristics a product's model carries in fields of their own.
inline constexpr std::string_view attribute_brand = "Бренд";
inline constexpr std::string_view attribute_category = "Категория";
inline constexpr std::string_view attribute_materials = "Состав";
inline constexpr std::string_view attribute_description = "Описание";

// ---- Yandex sign-in ----
inline constexpr std::string_view yandex_window_title = "Brovik Розница — вход через Яндекс";
inline constexpr std::string_view yandex_no_random = "Недоступен безопасный генератор авторизации.";
inline constexpr std::string_view yandex_no_program = "Не найдено приложение для входа через Яндекс.";
inline constexpr std::string_view yandex_window_failed = "Не удалось открыть окно Яндекса.";
inline constexpr std::string_view yandex_not_started = "Не удалось начать вход через Яндекс.";
inline constexpr std::string_view yandex_reply_unreadable = "Не удалось получить ответ Яндекса.";
inline constexpr std::string_view yandex_cancelled = "Вход через Яндекс отменён, истёк или WebView недоступен.";
inline constexpr std::string_view yandex_web_view_failed = "Недоступен системный WebView для входа через Яндекс.";

}  // namespace brovik::text
