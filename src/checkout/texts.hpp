#pragma once
// The texts of the checkout and its receipt job. Keep the texts byte for byte.
#include <string_view>

namespace brovik::text {

// ---- receipt job ----
inline constexpr std::string_view fiscal_sale_unsupported_here =
    "Выбранная касса не поддерживает фискальную продажу в этой ОС.";
inline constexpr std::string_view fiscal_sale_driver_unavailable = "Драйвер фискальной продажи недоступен в текущей ОС.";
// The messages of the problems the child reports; the others are the register side's
// (fiscal/texts.hpp, model/texts.hpp).
inline constexpr std::string_view vat_not_supported_by_register =
    "Выбранная ставка НДС не поддерживается протоколом этой кассы.";

// ---- sale from a receipt ----
inline constexpr std::string_view receipt_not_printed =
    "Чек зарегистрирован, но ещё не допечатан. Устраните ошибку принтера и продолжите печать.";

// ---- checkout worker ----
inline constexpr std::string_view card_payment_needs_bank_kit =
    "Оплата картой требует подключённого банковского SDK. Деньги с карты не запрашивались.";

}  // namespace brovik::text
