/*
 * Holds the register's shown texts, each of them read by the shown register code. The form labels
 * and descriptions go to the connection form, through `register_form` for the descriptions. The
 * answer texts are picked by `apply_fiscal_event` and the refusals by `fiscal_command_refusal`,
 * `send_fiscal_command` and `save_register_connection`. The shift names are picked by `shift_name`
 * and the tax and VAT names by the name functions in connection_rules.cpp.
 */
#pragma once
// The register's texts: its commands' answers and refusals, the connection form and the shift
// screen. Keep them byte for byte, "ё" included.
#include <string_view>

namespace brovik::text {

// The register connection form, drawn in the equipment tab.
inline constexpr std::string_view register_serial_label = "Заводской номер кассы";
// Shown only for the ATOL family, on the row with the 4096-character path field.
inline constexpr std::string_view register_library_label = "Путь к библиотеке ДККТ 10";
// Shown only for Evotor, over a field of 15 characters.
inline constexpr std::string_view register_host_label = "Локальный IPv4-адрес Power";
// Drawn in weak small wrapped text under the Evotor host field.
inline constexpr std::string_view register_host_note =
    "Порт 54345. ФФД 1.2 требует отдельной спецификации производителя.";
// Sits on one row with the COM port drag and the baud drop-down, which appear only for Shtrih-M.
inline constexpr std::string_view register_com_label = "COM-порт";
// Shown only for the Dreamkas family; its field is clamped to the range 1 to 65535.
inline constexpr std::string_view register_service_port_label = "Порт локальной службы VikiDriver";
// Shown for every family; an empty or white-space-only name refuses open and close commands, but
// not a status check.
inline constexpr std::string_view register_cashier_label = "Имя кассира";
// Shown for every family, with a field of 12 characters.
inline constexpr std::string_view register_cashier_inn_label = "ИНН кассира (если используется)";
// Its button runs `save_register_connection`, which refuses while a command is out.
inline constexpr std::string_view save_register_connection = "Сохранить подключение";
// Sends a status check through the same path as the shift screen's check button.
inline constexpr std::string_view check_register_connection = "Проверить связь";

// Register
inline constexpr std::string_view register_pending =
    "На кассе есть операция с неизвестным результатом. Проверьте её на кассе; повторная отправка заблокирована.";
// Shown for an answered open or close that is not pending.
inline constexpr std::string_view shift_confirmed = "Состояние смены подтверждено кассой.";
// Shown for an answered status check that is not pending.
inline constexpr std::string_view register_checked = "Связь с кассой проверена, заводской номер совпадает.";

// ---- shift screen ----
inline constexpr std::string_view shift_heading = "Смена и наличные";
// Returned by `register_kind_name` for ATOL, and also for any family value outside the enum.
inline constexpr std::string_view register_kind_atol = "АТОЛ · ДККТ 10";
inline constexpr std::string_view register_kind_evotor = "Эвотор Power · внешний ФР";
inline constexpr std::string_view register_kind_shtrih = "Штрих-М · Драйвер ККТ";
inline constexpr std::string_view register_kind_dreamkas = "Дримкас / Viki Print · VikiDriver";
// Shown on the shift screen because the connection can only be edited in the equipment form.
inline constexpr std::string_view register_where_configured = "Подключение кассы задаётся в Настройки → Оборудование.";
// Drawn only when the chosen family is Shtrih-M; its field holds 8 characters, and any non-digit
// refuses every command.
inline constexpr std::string_view operator_password_label = "Пароль оператора кассы — только для следующей операции";
// Sends a status check, which needs no cashier role and no cashier name.
inline constexpr std::string_view check_register = "Проверить состояние / сверить результат";
// Only records the chosen operation; nothing is sent until the confirm button is pressed.
inline constexpr std::string_view open_shift = "Открыть смену";
inline constexpr std::string_view close_shift = "Закрыть смену";
inline constexpr std::string_view confirm_open_shift = "Подтвердите открытие смены на подключённой кассе.";
// Chosen for every pending operation other than opening, so closing shows this text.
inline constexpr std::string_view confirm_close_shift = "Подтвердите закрытие смены и печать отчёта на подключённой кассе.";
// Clears the pending operation before sending, so a refused command has to be chosen again.
inline constexpr std::string_view shift_confirm = "Подтвердить";
inline constexpr std::string_view shift_cancel = "Отмена";
inline constexpr std::string_view shift_closed = "Смена закрыта";
inline constexpr std::string_view shift_open = "Смена открыта";
// Shown for the shift state `Expired`.
inline constexpr std::string_view shift_expired = "Смена больше 24 часов";
// Shown for the `Unknown` state, and also as the fallback for a shift value outside the enum.
inline constexpr std::string_view shift_unknown = "Состояние смены неизвестно";
// Shown below a separator at the end of the shift screen.
inline constexpr std::string_view cash_not_yet =
    "Внесение, изъятие и расчёт наличного остатка будут доступны после подключения журнала завершённых продаж. "
    "Чек продажи печатается на кассе при оплате наличными; возвраты пока не оформляются.";

// ---- register commands ----
inline constexpr std::string_view register_rights_missing = "Недостаточно прав Brovik для управления кассой.";
// Given only for open and close, when the cashier name is empty after trimming white space.
inline constexpr std::string_view register_cashier_missing = "Укажите имя кассира в настройках оборудования.";
// Given while a command is out, or for open and close while an earlier result is unconfirmed.
inline constexpr std::string_view register_wait_previous = "Дождитесь завершения и сверки предыдущей операции с кассой.";
// Set once the command has been queued, at the same moment `fiscal_busy` is set and the password
// is wiped.
inline constexpr std::string_view register_checking = "Проверяем кассу…";
// Given when the worker's queue does not accept the command; the connection has already been saved
// by then.
inline constexpr std::string_view register_module_busy = "Модуль кассы занят.";

// ---- register connection settings ----
inline constexpr std::string_view register_description_atol =
    "USB через официальный ДККТ 10. Укажите абсолютный путь к libfptr10.so; разрядность драйвера и приложения "
    "должна совпадать.";
inline constexpr std::string_view register_description_evotor =
    "Power в режиме внешнего ФР, HTTP по локальной сети. Публичный протокол — ФФД 1.05. USB и остальные "
    "смарт-терминалы Эвотор этим адаптером не подключаются.";
inline constexpr std::string_view register_description_shtrih =
    "Linux: официальный драйвер ККТ через программу-посредник, заданную при сборке. USB определяется как "
    "последовательный порт. Пароль оператора вводится для подключения и не сохраняется.";
inline constexpr std::string_view register_description_dreamkas =
    "USB через установленную службу VikiDriver на этом компьютере. Заводской номер обязателен: он исключает "
    "отправку команды другой кассе.";
// Followed by the driver host program's full path, then the suffix.
inline constexpr std::string_view shtrih_host_note_prefix = "Программа драйвера: ";
// Follows the path directly, so it starts with its own punctuation.
inline constexpr std::string_view shtrih_host_note_suffix =
    ". Настройте имя и ИНН оператора для его пароля в официальном драйвере.";

// ---- equipment settings tab ----
inline constexpr std::string_view register_connection_saved = "Настройки кассы сохранены для этого магазина.";
// Shown while no tax system is set, and for a value outside the enum.
inline constexpr std::string_view tax_system_prompt = "Выберите СНО";
inline constexpr std::string_view tax_system_general = "ОСНО";
inline constexpr std::string_view tax_system_simplified_income = "УСН доходы";
inline constexpr std::string_view tax_system_simplified_profit = "УСН доходы минус расходы";
inline constexpr std::string_view tax_system_agricultural = "ЕСХН";
inline constexpr std::string_view tax_system_patent = "Патент";
// Shown while no VAT rate is set, and for a value outside the enum.
inline constexpr std::string_view vat_prompt = "Выберите НДС";
inline constexpr std::string_view vat_none = "Без НДС";
inline constexpr std::string_view vat_zero = "НДС 0%";
inline constexpr std::string_view vat_ten = "НДС 10%";
inline constexpr std::string_view vat_twenty_two = "НДС 22%";
inline constexpr std::string_view vat_five = "НДС 5%";
inline constexpr std::string_view vat_seven = "НДС 7%";

}  // namespace brovik::text
