#pragma once
// The texts of label templates and label printing. Keep the texts byte for byte.
#include <string_view>

namespace brovik::text {

// ---- label templates ----
inline constexpr std::string_view label_template_unsupported =
    "Шаблон этикетки не поддерживается или содержит некорректные размеры.";

}  // namespace brovik::text
