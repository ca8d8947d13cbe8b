#pragma once
// The labels' texts: the print worker's answers, the label dialog and the printer card. Keep
// them byte for byte, "ё" included.
#include <string_view>

namespace brovik::text {

// Print worker
inline constexpr std::string_view printers_refreshed = "Принтеры обновлены.";
inline constexpr std::string_view printers_none = "Принтеры не найдены. Добавьте принтер в настройках ОС и обновите список.";
// The list could not be had at all (no print service answering): nothing was sent to a printer.
inline constexpr std::string_view printers_not_listed =
    "Не удалось получить список принтеров. Проверьте, что служба печати (CUPS) запущена, и обновите список.";
inline constexpr std::string_view label_rendered = "Этикетка сформирована. Можно открыть PDF или отправить на принтер.";
inline constexpr std::string_view label_queued =
    "Этикетка отправлена в очередь принтера. Физическую печать контролирует принтер.";
inline constexpr std::string_view print_worker_busy = "Модуль печати занят. Повторите после завершения операции.";
inline constexpr std::string_view print_settings_saved = "Настройки печати сохранены.";

// ---- label printing dialog ----
inline constexpr std::string_view label_dialog_title = "Печать этикетки товара";
inline constexpr std::string_view label_article_prefix = "Артикул: ";
inline constexpr std::string_view label_working = "Выполняется…";
inline constexpr std::string_view label_choose_template = "Выберите шаблон";
inline constexpr std::string_view label_size_label = "Размер, мм";
inline constexpr std::string_view label_size_times = "×";
inline constexpr std::string_view label_paper_note = "Размер бумаги в драйвере должен совпадать с размером шаблона.";
inline constexpr std::string_view label_copies_label = "Количество копий";
inline constexpr std::string_view label_render = "Сформировать этикетку";
inline constexpr std::string_view label_open_pdf = "Открыть PDF";
inline constexpr std::string_view label_pdf_opened = "PDF открыт в системной программе просмотра.";
inline constexpr std::string_view label_print = "Напечатать на принтере";
inline constexpr std::string_view label_choose_printer = "Выберите принтер";
inline constexpr std::string_view label_refresh_printers = "Обновить принтеры";
inline constexpr std::string_view label_operation_running = "Дождитесь завершения текущей операции с этикеткой.";

}  // namespace brovik::text
