#pragma once
// The core's texts: the session's and the main worker's status lines, the stores' lines, and the
// sections' names, which the navigation shows and each section's screen takes as its heading.
// Keep them byte for byte, "ё" included.
#include <string_view>

namespace brovik::text {

// ---- main worker and session ----
inline constexpr std::string_view main_worker_busy = "Подключение занято или недоступно. Перезапустите приложение.";
inline constexpr std::string_view session_connected = "Brovik подключён.";
inline constexpr std::string_view signed_out = "Вы вышли из Brovik. Черновики сохранены локально.";
inline constexpr std::string_view signed_out_locally = "Локальный выход выполнен. Отзыв сессии на сервере не подтверждён.";
inline constexpr std::string_view session_expired = "Срок сессии истёк. Войдите снова; черновик сохранён.";

// ---- stores ----
inline constexpr std::string_view unnamed_store = "Без названия";
inline constexpr std::string_view store_draft_unreadable = "Черновик магазина «{}» не прочитан: {}";

// ---- sections ----
inline constexpr std::string_view section_selling = "Продажа";
inline constexpr std::string_view section_products = "Товары";
inline constexpr std::string_view section_returns = "Возвраты";
inline constexpr std::string_view section_shift = "Смена и наличные";
inline constexpr std::string_view section_orders = "Онлайн-заказы";
inline constexpr std::string_view section_settings = "Настройки";

}  // namespace brovik::text
