#pragma once
// Every text the cashier can see, grouped by area and named by meaning, so that the code
// and its tests compare against the same constant. Keep the texts byte for byte.
#include <string_view>

namespace brovik::text {

// ---- shared ----
inline constexpr std::string_view unsupported_format = "Данные имеют неподдерживаемый формат.";

// ---- catalogue product ----
inline constexpr std::string_view invalid_product_card = "Некорректная карточка товара Brovik.";

}  // namespace brovik::text
