/*
 * Gives the register families, tax systems and VAT rates their shown names, picks the extra fields
 * the connection form shows for each family, keeps the port numbers in range and makes the checks
 * done before saving. Every function reads or changes only what it is passed. The form draws from
 * `register_form`, `shtrih_host_note` and the two clamps, while the register feature calls
 * `choose_register_kind` when the family changes and `register_connection_refusal` before it
 * writes the connection.
 */
#include "app/register/connection_rules.hpp"

#include <algorithm>

#include "app/register/texts.hpp"
#include "base/texts.hpp"
#include "model/texts.hpp"

namespace brovik::app {

std::string_view register_kind_name(fiscal::FiscalKind kind) {
  switch (kind) {
    case fiscal::FiscalKind::Atol: return text::register_kind_atol;
    case fiscal::FiscalKind::Evotor: return text::register_kind_evotor;
    case fiscal::FiscalKind::Shtrih: return text::register_kind_shtrih;
    case fiscal::FiscalKind::Dreamkas: return text::register_kind_dreamkas;
  }
  // Reached only for a value outside the four families, such as an integer cast to the enum; it is
  // shown as ATOL.
  return text::register_kind_atol;
}

std::string_view tax_system_name(std::optional<checkout::TaxSystem> system) {
  // An empty optional means nothing has been chosen yet, so the drop-down shows its prompt rather
  // than a system.
  if (!system) return text::tax_system_prompt;
  switch (*system) {
    case checkout::TaxSystem::General: return text::tax_system_general;
    case checkout::TaxSystem::SimplifiedIncome: return text::tax_system_simplified_income;
    case checkout::TaxSystem::SimplifiedProfit: return text::tax_system_simplified_profit;
    case checkout::TaxSystem::Agricultural: return text::tax_system_agricultural;
    case checkout::TaxSystem::Patent: return text::tax_system_patent;
  }
  return text::tax_system_prompt;
}

std::string_view vat_rate_name(std::optional<checkout::VatRate> vat) {
  if (!vat) return text::vat_prompt;
  switch (*vat) {
    case checkout::VatRate::None: return text::vat_none;
    case checkout::VatRate::Zero: return text::vat_zero;
    case checkout::VatRate::Ten: return text::vat_ten;
    case checkout::VatRate::TwentyTwo: return text::vat_twenty_two;
    case checkout::VatRate::Five: return text::vat_five;
    case checkout::VatRate::Seven: return text::vat_seven;
  }
  return text::vat_prompt;
}

// Each family turns on its own fields: ATOL the library path, Evotor the host, Shtrih-M the COM
// port, baud rate and operator password, and Dreamkas the service port. A value outside the enum
// gets the empty form, so only the fields every family shares are drawn.
RegisterForm register_form(fiscal::FiscalKind kind) {
  switch (kind) {
    case fiscal::FiscalKind::Atol: return {.description = text::register_description_atol, .library = true};
    case fiscal::FiscalKind::Evotor: return {.description = text::register_description_evotor, .host = true};
    case fiscal::FiscalKind::Shtrih:
      return {.description = text::register_description_shtrih, .com_and_baud = true, .operator_password = true};
    case fiscal::FiscalKind::Dreamkas: return {.description = text::register_description_dreamkas, .service_port = true};
  }
  return {};
}

// For a host program path P the note reads prefix, then P, then suffix, with no separator added.
std::string shtrih_host_note(std::string_view host_program) {
  std::string note(text::shtrih_host_note_prefix);
  note += host_program;
  note += text::shtrih_host_note_suffix;
  return note;
}

// The value is clamped before the cast, so 0 becomes 1 and 300 becomes 256; a bare cast to 16 bits
// would wrap instead.
std::uint16_t clamp_com_port(std::int64_t typed) { return static_cast<std::uint16_t>(std::clamp<std::int64_t>(typed, 1, 256)); }

// Here 0 becomes 1 and 70000 becomes 65535, where a bare cast would give 4464.
std::uint16_t clamp_service_port(std::int64_t typed) {
  return static_cast<std::uint16_t>(std::clamp<std::int64_t>(typed, 1, 65535));
}

// Choosing the same family again changes nothing and returns false, so the caller keeps the state
// it shows.
bool choose_register_kind(fiscal::Config& config, fiscal::FiscalKind kind) {
  if (config.kind == kind) return false;
  config.kind = kind;
  config.service_port = fiscal::default_fiscal_config().service_port;
  return true;
}

// The connection's own check runs first, so a faulty connection is reported even when there is no
// session; its error text is moved out as the refusal.
std::optional<std::string> register_connection_refusal(const fiscal::Config& config, bool session_present) {
  if (auto valid = fiscal::validate_fiscal_config(config); !valid) return std::move(valid).error();
  if (!session_present) return std::string(text::session_invalid);
  return std::nullopt;
}

std::optional<std::string> sale_settings_refusal(const checkout::Settings& settings, bool session_present) {
  // A missing choice among the three gives one shared text, and it comes before the session check.
  if (!settings.system || !settings.vat || !settings.card_prices_rub) return std::string(text::sale_settings_incomplete);
  if (!session_present) return std::string(text::session_invalid);
  return std::nullopt;
}

}  // namespace brovik::app
