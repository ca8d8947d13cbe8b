/*
 * Holds the payment feature's user-facing texts as inline constexpr string_views: each is one
 * object shared by every file that includes the header, and none needs a definition elsewhere.
 * Each view points at a string literal with static storage, so `.data()` gives a terminated C
 * string, as the sale settings form relies on when it passes these to ImGui. Texts that end or
 * begin with a space are pieces joined with other text at run time. Texts with braces are patterns
 * whose placeholders are filled in order.
 */
#pragma once
// The payment's texts: the sale's preparation, the checkout's answers, the cash and cancel
// windows, the window «Реквизиты чека» and the sale settings. Keep them byte for byte, "ё"
// included.
#include <string_view>

namespace brovik::text {

// The store's sale settings form, drawn in the equipment tab.
inline constexpr std::string_view card_prices_rub = "Использовать цену карточки Brovik в рублях для розничной продажи";
// Drawn in show_sale_settings under the checkbox, in the weak, small, wrapped look.
inline constexpr std::string_view sale_goods_note =
    "Поддерживаются штучные немаркированные товары. Касса сверяется с ИНН организации из Brovik.";
// Label of the button whose press calls save_sale_settings.
inline constexpr std::string_view save_sale_settings = "Сохранить настройки продажи";

// Checkout
inline constexpr std::string_view preflight_passed = "Касса проверена. Введите полученную сумму и подтвердите оплату.";
// The prefix ends with a space and the suffix begins with one, so whatever is put between them
// needs no padding of its own.
inline constexpr std::string_view receipt_printed_prefix = "Чек ";
inline constexpr std::string_view receipt_printed_suffix = " напечатан. Продажа автоматически передаётся в Brovik.";
inline constexpr std::string_view payment_cancelled =
    "Подготовка оплаты отменена. Если наличные уже получены, верните их покупателю.";
inline constexpr std::string_view checking_register_before_cash = "Проверяем кассу до приёма денег…";
// Two wordings of the same state: the second adds an instruction to wait for the running operation
// to finish.
inline constexpr std::string_view checkout_worker_busy = "Модуль оплаты занят.";
inline constexpr std::string_view checkout_worker_busy_wait = "Модуль оплаты занят. Дождитесь завершения операции.";
inline constexpr std::string_view cancelling_preparation = "Отменяем подготовку…";
inline constexpr std::string_view paying = "Проверяем кассу и оформляем чек…";
inline constexpr std::string_view previous_operation_running = "Дождитесь завершения предыдущей операции.";
inline constexpr std::string_view register_without_sale_driver =
    "Выберите кассу с доступным драйвером продажи в Настройки → Оборудование.";
inline constexpr std::string_view catalogue_needs_refresh = "Обновите каталог товаров из Brovik.";
inline constexpr std::string_view one_organization_per_sale = "Одна продажа должна содержать товары одной организации.";
inline constexpr std::string_view organization_inn_missing =
    "Brovik не передал ИНН организации. Обновите подключение перед оплатой.";
inline constexpr std::string_view prices_missing = "Задайте цены всех товаров перед оплатой.";

// ---- equipment settings tab ----
inline constexpr std::string_view sale_settings_saved = "Настройки продажи сохранены для магазина.";

// Cash payment and cancel windows
inline constexpr std::string_view cash_payment_title = "Оплата наличными";
inline constexpr std::string_view cancel_preparation_title = "Отмена подготовки оплаты";
inline constexpr std::string_view payment_service_unreachable =
    "Нет связи с Brovik. Заказ сохранится в очереди до восстановления сети.";
// Each of these prefixes ends with ": ", so a value appended directly reads correctly.
inline constexpr std::string_view amount_due_prefix = "К оплате: ";
inline constexpr std::string_view received_label = "Получено от покупателя";
inline constexpr std::string_view received_hint = "Сумма в рублях";
inline constexpr std::string_view change_prefix = "Сдача: ";
inline constexpr std::string_view receipt_after_confirm =
    "После подтверждения касса напечатает чек, а приложение автоматически создаст розничный заказ в Brovik.";
inline constexpr std::string_view retry_register_check = "Повторить проверку кассы";
inline constexpr std::string_view confirm_cash_received = "Наличные получены · напечатать чек";
inline constexpr std::string_view cancel_preparation_warning =
    "Если вы уже получили наличные, верните их покупателю. Отмена доступна до начала фискализации.";
inline constexpr std::string_view confirm_cancel_preparation = "Подтвердить отмену";
inline constexpr std::string_view continue_sale = "Продолжить продажу";

// A receipt the register made without telling its requisites: the window "Реквизиты чека"
inline constexpr std::string_view requisites_title = "Реквизиты чека";
// Filled with the receipt's number and its total.
inline constexpr std::string_view requisites_explained =
    "Касса зарегистрировала чек, но не сообщила его реквизиты. Возьмите чек с ФД {} на сумму {} и перепишите "
    "с него фискальный признак (ФП) и номер смены, каждый дважды, чтобы сохранить продажу и передать её в Brovik.";
// Shown as label and value lines beside the explanation above, each prefix ending with a space
// before its value.
inline constexpr std::string_view requisites_document_prefix = "Номер документа (ФД): ";
inline constexpr std::string_view requisites_total_prefix = "Сумма чека: ";
inline constexpr std::string_view requisites_sign_label = "Фискальный признак (ФП)";
// The hints quote the labels printed on the receipt inside «», so the quotes are part of the text
// and must stay.
inline constexpr std::string_view requisites_sign_hint = "Цифры после «ФП» на чеке";
inline constexpr std::string_view requisites_sign_again_label = "ФП ещё раз";
inline constexpr std::string_view requisites_shift_label = "Номер смены";
inline constexpr std::string_view requisites_shift_hint = "Цифры после «Смена» на чеке";
inline constexpr std::string_view requisites_shift_again_label = "Номер смены ещё раз";
inline constexpr std::string_view requisites_again_hint = "Ещё раз с чека";
inline constexpr std::string_view requisites_submit = "Сохранить реквизиты и завершить продажу";
// The accepted ranges are written into the text itself, so a change to the ranges the input is
// checked against leaves this text stating the old ones.
inline constexpr std::string_view requisites_invalid =
    "Проверьте реквизиты: ФП — от 1 до 32 цифр, номер смены — число от 1 до 4294967295.";
// Both mismatch texts end by saying nothing was sent, so each belongs to a check made before any
// request goes out.
inline constexpr std::string_view requisites_sign_mismatch =
    "ФП в двух полях не совпадает. Сверьте оба поля с чеком. Ничего не отправлено.";
inline constexpr std::string_view requisites_shift_mismatch =
    "Номер смены в двух полях не совпадает. Сверьте оба поля с чеком. Ничего не отправлено.";
inline constexpr std::string_view requisites_refused =
    "Реквизиты не приняты. Сверьте ФП и номер смены с напечатанным чеком.";
// Progress line shown while the sale is being saved from the requisites entered by hand.
inline constexpr std::string_view completing_from_requisites = "Сохраняем продажу по реквизитам чека…";

// A register that may still carry out an operation left without an answer: filled with the
// local time from which its result can be read.
inline constexpr std::string_view register_settle_wait =
    "Касса ещё может выполнить эту операцию. Результат можно проверить после {}.";

}  // namespace brovik::text
