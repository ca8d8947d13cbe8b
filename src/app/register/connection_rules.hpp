#pragma once
// The equipment settings' rules, without drawing: what the register connection form shows for
// each register family, what choosing another family changes, the ranges its number fields
// keep, and the checks the two save buttons make before anything is written. They read and
// change only the records they are given, so the settings screen and a table test share them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/register_records.hpp"
#include "model/sale_settings.hpp"

namespace brovik::app {

// The register families, tax systems and VAT rates in the order the drop-downs list them, and
// the names they are shown by; a choice not made yet shows the drop-down's prompt.
inline constexpr std::array kRegisterKinds{fiscal::FiscalKind::Atol, fiscal::FiscalKind::Evotor,
                                           fiscal::FiscalKind::Shtrih, fiscal::FiscalKind::Dreamkas};
inline constexpr std::array kTaxSystems{checkout::TaxSystem::General, checkout::TaxSystem::SimplifiedIncome,
                                        checkout::TaxSystem::SimplifiedProfit, checkout::TaxSystem::Agricultural,
                                        checkout::TaxSystem::Patent};
inline constexpr std::array kVatRates{checkout::VatRate::None, checkout::VatRate::Zero, checkout::VatRate::Ten,
                                      checkout::VatRate::TwentyTwo, checkout::VatRate::Five,
                                      checkout::VatRate::Seven};
std::string_view register_kind_name(fiscal::FiscalKind kind);
std::string_view tax_system_name(std::optional<checkout::TaxSystem> system);
std::string_view vat_rate_name(std::optional<checkout::VatRate> vat);

// What the connection form shows for one family besides the serial number, the cashier's name
// and INN (shown for every family).
struct RegisterForm {
  std::string_view description;     // under the family's choice
  bool library = false;             // the ATOL driver library's path
  bool host = false;                // the Evotor register's local address
  bool com_and_baud = false;        // the Shtrih-M line, in one row
  bool operator_password = false;   // typed for each command, never saved
  bool service_port = false;        // the local VikiDriver service
  friend bool operator==(const RegisterForm&, const RegisterForm&) = default;
};

RegisterForm register_form(fiscal::FiscalKind kind);

// The note under the Shtrih-M line: the driver host program this build starts.
std::string shtrih_host_note(std::string_view host_program);

// How many characters each text field takes while typing.
inline constexpr std::size_t kSerialChars = 32;
inline constexpr std::size_t kLibraryChars = 4096;
inline constexpr std::size_t kHostChars = 15;
inline constexpr std::size_t kCashierChars = 128;
inline constexpr std::size_t kCashierInnChars = 12;

// The number fields hold whole numbers within their ranges.
std::uint16_t clamp_com_port(std::int64_t typed);       // 1 to 256
std::uint16_t clamp_service_port(std::int64_t typed);   // 1 to 65535

// Another family keeps every field but the service port, which starts again at the VikiDriver
// default, and the register's shown state, which belonged to the other register. True when the
// family changed: the caller then forgets the shown state.
bool choose_register_kind(fiscal::Config& config, fiscal::FiscalKind kind);

// The first check "Сохранить подключение" fails, before anything is written: the connection's
// own check, then the session (the window's store connection and the current store). None
// when it may be saved.
std::optional<std::string> register_connection_refusal(const fiscal::Config& config, bool session_present);

// The same for "Сохранить настройки продажи": a tax system, a VAT rate and the cards' prices in
// roubles must all be chosen, then the session must be there.
std::optional<std::string> sale_settings_refusal(const checkout::Settings& settings, bool session_present);

}  // namespace brovik::app
