#pragma once
// The register drivers' own texts; the ones every part of the register side shares (the
// device text, the unknown-result text, the lock text, ...) are in model/texts.hpp. Each
// driver keeps its register family's wording. Keep the texts byte for byte.
#include <string_view>

namespace brovik::text {

// ---- any register ----
inline constexpr std::string_view sale_driver_not_available =
    "Для выбранной кассы автоматическая продажа ещё недоступна. Выберите АТОЛ или VikiDriver.";

// ---- ATOL; its three sale refusals are also the receipt job's texts for their kinds ----
inline constexpr std::string_view atol_library_path =
    "Укажите полный локальный путь к официальной библиотеке ДККТ 10.";
inline constexpr std::string_view open_shift_before_payment = "Откройте кассовую смену перед оплатой.";
inline constexpr std::string_view register_inn_mismatch =
    "ИНН регистрации кассы не совпадает с организацией товара в Brovik.";
inline constexpr std::string_view register_document_open =
    "На кассе уже открыт документ. Завершите его перед новой продажей.";

// ---- shift commands ----
inline constexpr std::string_view shift_cashier_missing = "Укажите имя кассира перед управлением сменой.";

// ---- Shtrih-M ----
inline constexpr std::string_view shtrih_password_invalid = "Введите пароль оператора кассы Штрих-М.";

// ---- VikiDriver ----
inline constexpr std::string_view viki_open_shift = "Откройте смену перед оплатой.";
inline constexpr std::string_view viki_inn_mismatch = "ИНН кассы не совпадает с организацией товара.";
inline constexpr std::string_view viki_open_document = "На кассе уже открыт документ.";
inline constexpr std::string_view viki_vat_unsupported =
    "Эта ставка НДС не подтверждена в протоколе VikiDriver. Используйте совместимую кассу и драйвер.";

}  // namespace brovik::text
