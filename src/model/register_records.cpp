#include "model/register_records.hpp"

#include <algorithm>

#include "model/code_points.hpp"
#include "model/texts.hpp"

namespace brovik::fiscal {

namespace {

constexpr std::size_t kMaxSerial = 32;
constexpr std::size_t kMaxCashier = 128;
constexpr std::size_t kCashierInnLength = 12;
constexpr std::size_t kMaxLibraryPath = 4096;
constexpr std::size_t kMaxHost = 15;  // "255.255.255.255"

// Exactly four parts of one to three digits, each at most 255, no leading zero but "0" itself.
std::optional<Ipv4Address> parse_dotted_quad(std::string_view host) {
  Ipv4Address address{};
  std::size_t pos = 0;
  for (std::size_t part = 0; part < 4; ++part) {
    if (part > 0) {
      if (pos >= host.size() || host[pos] != '.') return std::nullopt;
      ++pos;
    }
    const std::size_t start = pos;
    unsigned value = 0;
    while (pos < host.size() && pos - start < 3 && host[pos] >= '0' && host[pos] <= '9')
      value = value * 10 + static_cast<unsigned>(host[pos++] - '0');
    const std::size_t digits = pos - start;
    if (digits == 0 || value > 255 || (digits > 1 && host[start] == '0')) return std::nullopt;
    address[part] = static_cast<std::uint8_t>(value);
  }
  if (pos != host.size()) return std::nullopt;
  return address;
}

bool private_or_loopback(const Ipv4Address& a) {
  return a[0] == 10 || a[0] == 127 || (a[0] == 172 && a[1] >= 16 && a[1] <= 31) || (a[0] == 192 && a[1] == 168);
}

}  // namespace

Config default_fiscal_config() { return Config{}; }

Result<Ipv4Address, std::string> check_evotor_address(const Config& config) {
  if (config.host.size() > kMaxHost) return fail(std::string(text::register_no_valid_answer));
  const auto address = parse_dotted_quad(config.host);
  if (!address) return fail(std::string(text::register_no_valid_answer));
  if (!private_or_loopback(*address)) return fail(std::string(text::evotor_address_not_local));
  return *address;
}

Result<void, std::string> validate_fiscal_config(const Config& c) {
  const bool ok = !c.serial.empty() && c.serial.size() <= kMaxSerial && all_ascii_digits(c.serial) && c.com >= 1 &&
                  c.com <= 256 && std::find(kShtrihBaudRates.begin(), kShtrihBaudRates.end(), c.baud) != kShtrihBaudRates.end() &&
                  c.cashier.size() <= kMaxCashier && !has_control_character(c.cashier) &&
                  (c.cashier_inn.empty() || (c.cashier_inn.size() == kCashierInnLength && all_ascii_digits(c.cashier_inn))) &&
                  c.library.size() <= kMaxLibraryPath && c.service_port != 0;
  if (!ok) return fail(std::string(text::register_config_invalid));
  if (c.kind == FiscalKind::Evotor) {
    auto address = check_evotor_address(c);
    if (!address) return fail(std::move(address).error());
  }
  return {};
}

}  // namespace brovik::fiscal

BROVIK_JSON_RECORD_INSTANCES(brovik::fiscal::Config);
BROVIK_JSON_RECORD_INSTANCES(brovik::fiscal::FiscalJob);
BROVIK_JSON_RECORD_INSTANCES(brovik::fiscal::State);
BROVIK_JSON_RECORD_INSTANCES(brovik::fiscal::FiscalReply);
