#pragma once
// The sales' texts: the outbox's line and the window «Продажи и отправка в Brovik». Keep them
// byte for byte, "ё" included.
#include <string_view>

namespace brovik::text {

// Main worker and session
inline constexpr std::string_view stock_outdated_by_sale = "Продажа передана. Обновите остатки из Brovik.";
inline constexpr std::string_view outbox_waiting_prefix = "Ожидают отправки в Brovik: ";

// Sales queue window
inline constexpr std::string_view sales_window_title = "Продажи и отправка в Brovik";
inline constexpr std::string_view sales_awaiting_prefix = "Ожидают подтверждения Brovik: ";
inline constexpr std::string_view check_sending = "Проверить отправку";
inline constexpr std::string_view sale_delivered_prefix = "В Brovik · заказ ";
inline constexpr std::string_view sale_queued_prefix = "В очереди · попыток ";
inline constexpr std::string_view sale_retry_automatic = "Повтор автоматически";

}  // namespace brovik::text
