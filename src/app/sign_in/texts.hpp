#pragma once
// The welcome and sign-in screens' texts. Keep them byte for byte, "ё" included.
#include <string_view>

namespace brovik::text {

// ==== the screens ====
// ---- welcome panel ----
inline constexpr std::string_view welcome_title = "Ваш магазин.\nВсё под рукой.";
inline constexpr std::string_view welcome_subtitle = "Рабочее место продавца\nв экосистеме Brovik";
inline constexpr std::string_view brand_word = "Brovik";
inline constexpr std::string_view step_catalogue_title = "Товары из Brovik";
inline constexpr std::string_view step_catalogue_text = "Ваш каталог в приложении магазина";
inline constexpr std::string_view step_cart_title = "Быстрая работа с корзиной";
inline constexpr std::string_view step_cart_text = "Поиск товаров и сканирование штрихкодов";
inline constexpr std::string_view step_customer_title = "Покупатель — по желанию";
inline constexpr std::string_view step_customer_text = "Выберите клиента или работайте без него";

// ---- sign-in form ----
inline constexpr std::string_view sign_in_title = "Добро пожаловать";
inline constexpr std::string_view sign_in_subtitle = "Войдите в свой аккаунт Brovik";
inline constexpr std::string_view login_label = "Логин";
inline constexpr std::string_view login_hint = "Логин или электронная почта";
inline constexpr std::string_view password_label = "Пароль";
inline constexpr std::string_view password_hint = "Введите пароль";
inline constexpr std::string_view password_hide = "Скрыть";
inline constexpr std::string_view password_show = "Показать";
inline constexpr std::string_view code_label = "Код подтверждения Brovik";
inline constexpr std::string_view code_hint = "Код двухфакторной авторизации";
inline constexpr std::string_view sign_in_button = "Войти в Brovik";
inline constexpr std::string_view divider_or = "или";
inline constexpr std::string_view yandex_letter = "Я";
inline constexpr std::string_view yandex_button = "Войти через Яндекс";
inline constexpr std::string_view sign_in_waiting = "Ожидаем подтверждение входа…";
inline constexpr std::string_view same_account_before_domain = "Используйте тот же аккаунт, что и на ";
inline constexpr std::string_view yandex_password_note = "Пароль Яндекса вводится только на странице Яндекса.";

// ---- the connection block of a signed-in session ----
inline constexpr std::string_view connection_heading = "Подключение к Brovik";
inline constexpr std::string_view connection_ready = "Кабинет подключён. Данные магазина доступны в приложении.";
inline constexpr std::string_view sign_out_button = "Выйти из Brovik";

}  // namespace brovik::text
