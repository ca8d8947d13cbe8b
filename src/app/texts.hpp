#pragma once
// The window's texts of its state and rules: the status lines the event pump, the session
// reset, the senders and the frame's rules write.
#include <string_view>

namespace brovik::text {

// Main worker and session
inline constexpr std::string_view main_worker_busy = "Подключение занято или недоступно. Перезапустите приложение.";
inline constexpr std::string_view session_connected = "Brovik подключён.";
inline constexpr std::string_view signed_out = "Вы вышли из Brovik. Черновики сохранены локально.";
inline constexpr std::string_view signed_out_locally = "Локальный выход выполнен. Отзыв сессии на сервере не подтверждён.";
inline constexpr std::string_view session_expired = "Срок сессии истёк. Войдите снова; черновик сохранён.";
inline constexpr std::string_view import_finished_prefix = "Импорт завершён: ";
inline constexpr std::string_view import_finished_suffix = " товаров сохранено на компьютере.";
inline constexpr std::string_view stock_refreshed = "Остатки обновлены из Brovik";
inline constexpr std::string_view stock_outdated_by_sale = "Продажа передана. Обновите остатки из Brovik.";
inline constexpr std::string_view outbox_waiting_prefix = "Ожидают отправки в Brovik: ";

// Print worker
inline constexpr std::string_view printers_refreshed = "Принтеры обновлены.";
inline constexpr std::string_view printers_none = "Принтеры не найдены. Добавьте принтер в настройках ОС и обновите список.";
inline constexpr std::string_view label_rendered = "Этикетка сформирована. Можно открыть PDF или отправить на принтер.";
inline constexpr std::string_view label_queued =
    "Этикетка отправлена в очередь принтера. Физическую печать контролирует принтер.";
inline constexpr std::string_view print_worker_busy = "Модуль печати занят. Повторите после завершения операции.";
inline constexpr std::string_view print_settings_saved = "Настройки печати сохранены.";

// Register
inline constexpr std::string_view register_pending =
    "На кассе есть операция с неизвестным результатом. Проверьте её на кассе; повторная отправка заблокирована.";
inline constexpr std::string_view shift_confirmed = "Состояние смены подтверждено кассой.";
inline constexpr std::string_view register_checked = "Связь с кассой проверена, заводской номер совпадает.";

// Checkout
inline constexpr std::string_view preflight_passed = "Касса проверена. Введите полученную сумму и подтвердите оплату.";
inline constexpr std::string_view receipt_printed_prefix = "Чек ";
inline constexpr std::string_view receipt_printed_suffix = " напечатан. Продажа автоматически передаётся в Brovik.";
inline constexpr std::string_view payment_cancelled =
    "Подготовка оплаты отменена. Если наличные уже получены, верните их покупателю.";
inline constexpr std::string_view checking_register_before_cash = "Проверяем кассу до приёма денег…";
inline constexpr std::string_view checkout_worker_busy = "Модуль оплаты занят.";
inline constexpr std::string_view checkout_worker_busy_wait = "Модуль оплаты занят. Дождитесь завершения операции.";
inline constexpr std::string_view cancelling_preparation = "Отменяем подготовку…";
inline constexpr std::string_view paying = "Проверяем кассу и оформляем чек…";
inline constexpr std::string_view previous_operation_running = "Дождитесь завершения предыдущей операции.";
inline constexpr std::string_view register_without_sale_driver =
    "Выберите кассу с доступным драйвером продажи в Настройки → Оборудование.";
inline constexpr std::string_view catalogue_needs_refresh = "Обновите каталог товаров из Brovik.";
inline constexpr std::string_view one_organization_per_sale = "Одна продажа должна содержать товары одной организации.";
inline constexpr std::string_view organization_inn_missing =
    "Brovik не передал ИНН организации. Обновите подключение перед оплатой.";
inline constexpr std::string_view prices_missing = "Задайте цены всех товаров перед оплатой.";

// Photos
inline constexpr std::string_view preload_stopped_prefix = "Предзагрузка остановлена: ";
inline constexpr std::string_view preload_finished_label = "Предзагрузка завершена:";
inline constexpr std::string_view preload_running_label = "Предзагрузка:";
inline constexpr std::string_view preload_of = " из ";
inline constexpr std::string_view preload_unavailable = " · недоступно: ";
inline constexpr std::string_view preload_nothing = "В каталоге пока нет фотографий для предзагрузки.";
inline constexpr std::string_view preload_started_prefix = "Предзагрузка: 0 из ";
inline constexpr std::string_view preload_still_ending =
    "Предыдущая предзагрузка ещё завершается. Повторите через несколько секунд.";

}  // namespace brovik::text
