#pragma once
// The texts of the product characteristics. Keep the texts byte for byte.
#include <string_view>

namespace brovik::text {

// ---- characteristics ----
inline constexpr std::string_view too_many_characteristics = "Слишком много характеристик товара.";
inline constexpr std::string_view too_many_characteristic_values = "Слишком много значений характеристики.";
inline constexpr std::string_view characteristic_too_long = "Характеристика товара слишком длинная.";

// ---- how characteristics read on the card ----
// A parameter the service sent without a name: this, then its identifier.
inline constexpr std::string_view unnamed_characteristic = "Характеристика ";
inline constexpr std::string_view characteristic_yes = "Да";
inline constexpr std::string_view characteristic_no = "Нет";

}  // namespace brovik::text
