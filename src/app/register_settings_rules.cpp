#include "app/register_settings_rules.hpp"

#include <algorithm>

#include "app/texts.hpp"
#include "base/texts.hpp"
#include "model/texts.hpp"

namespace brovik::app {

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

std::string shtrih_host_note(std::string_view host_program) {
  std::string note(text::shtrih_host_note_prefix);
  note += host_program;
  note += text::shtrih_host_note_suffix;
  return note;
}

std::uint16_t clamp_com_port(std::int64_t typed) { return static_cast<std::uint16_t>(std::clamp<std::int64_t>(typed, 1, 256)); }

std::uint16_t clamp_service_port(std::int64_t typed) {
  return static_cast<std::uint16_t>(std::clamp<std::int64_t>(typed, 1, 65535));
}

bool choose_register_kind(fiscal::Config& config, fiscal::FiscalKind kind) {
  if (config.kind == kind) return false;
  config.kind = kind;
  config.service_port = fiscal::default_fiscal_config().service_port;
  return true;
}

std::optional<std::string> register_connection_refusal(const fiscal::Config& config, bool session_present) {
  if (auto valid = fiscal::validate_fiscal_config(config); !valid) return std::move(valid).error();
  if (!session_present) return std::string(text::session_invalid);
  return std::nullopt;
}

std::optional<std::string> sale_settings_refusal(const checkout::Settings& settings, bool session_present) {
  if (!settings.system || !settings.vat || !settings.card_prices_rub) return std::string(text::sale_settings_incomplete);
  if (!session_present) return std::string(text::session_invalid);
  return std::nullopt;
}

}  // namespace brovik::app
