#pragma once
// The printing area's texts, named by meaning. Keep them byte for byte.
#include <string_view>

namespace brovik::text {

inline constexpr std::string_view printer_not_confirmed =
    "Отправка на принтер не подтверждена. Проверьте очередь печати перед повторной отправкой.";
inline constexpr std::string_view pdf_viewer_not_started = "Не удалось открыть PDF в системной программе.";
// The name of a label's job in the printer's queue.
inline constexpr std::string_view label_print_job_title = "Brovik Розница — этикетка";

}  // namespace brovik::text
