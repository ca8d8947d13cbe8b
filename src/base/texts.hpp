#pragma once
// The texts every layer may return: the format failure and the sentences of the failure
// kinds. Each area keeps its own texts in its own texts.hpp, so an edited sentence rebuilds
// only that area. Keep the texts byte for byte.
#include <string_view>

namespace brovik::text {

// ---- shared ----
inline constexpr std::string_view unsupported_format = "Данные имеют неподдерживаемый формат.";

// ---- sign-in errors ----
inline constexpr std::string_view session_invalid = "Сессия недействительна. Войдите в Brovik снова.";
inline constexpr std::string_view code_required = "Введите код двухфакторной авторизации.";
inline constexpr std::string_view challenge_required = "Введите код двухфакторной авторизации Brovik.";

// ---- a register operation without a confirmed outcome ----
inline constexpr std::string_view register_result_unknown =
    "Результат операции на кассе неизвестен. Не повторяйте её: сначала проверьте смену и документы на самой кассе.";

// ---- a receipt the register made without telling its requisites ----
inline constexpr std::string_view receipt_requisites_required =
    "Касса напечатала чек, но не сообщила его фискальный признак. Введите ФП и номер смены с напечатанного чека.";

}  // namespace brovik::text
