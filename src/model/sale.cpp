#include "model/sale.hpp"

#include <algorithm>
#include <array>

#include "base/limits.hpp"
#include "base/texts.hpp"
#include "model/code_points.hpp"
#include "model/texts.hpp"
#include "platform/random.hpp"

namespace brovik {

namespace {

constexpr std::size_t kMaxFiscalDigits = 32;
constexpr std::uint64_t kMaxFiscalCounter = 4'294'967'295;
constexpr std::size_t kOperationIdBytes = 16;

Failure<std::string> sale_failure() { return fail(std::string(text::sale_check_failed)); }

bool fiscal_digits(std::string_view s) {
  return !s.empty() && s.size() <= kMaxFiscalDigits && all_ascii_digits(s);
}

bool fiscal_counter(std::uint64_t n) { return n >= 1 && n <= kMaxFiscalCounter; }

}  // namespace

bool valid_operation_id(std::string_view id) {
  return id.size() == 2 * kOperationIdBytes &&
         std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

Result<std::string, std::string> new_operation_id() { return new_operation_id(platform::random_bytes); }

Result<std::string, std::string> new_operation_id(RandomSource random_source) {
  std::array<std::uint8_t, kOperationIdBytes> bytes{};
  if (!random_source(bytes)) return sale_failure();
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  id.reserve(2 * bytes.size());
  for (const std::uint8_t b : bytes) {
    id += kHex[b >> 4];
    id += kHex[b & 15];
  }
  return id;
}

std::string sale_number(const FiscalEvidence& fiscal) {
  return "РН-ФН" + fiscal.storage_serial + "-ФД" + std::to_string(fiscal.document_number);
}

Result<void, std::string> validate_fiscal_evidence(const FiscalEvidence& f) {
  const bool ok = fiscal_counter(f.document_number) && fiscal_digits(f.register_serial) &&
                  fiscal_digits(f.storage_serial);
  if (!ok) return sale_failure();
  return validate_fiscal_sign_and_shift(f.fiscal_sign, f.shift_number);
}

Result<void, std::string> validate_fiscal_sign_and_shift(std::string_view fiscal_sign, std::uint64_t shift_number) {
  if (!fiscal_counter(shift_number) || !fiscal_digits(fiscal_sign)) return sale_failure();
  return {};
}

Result<void, std::string> verify_saved_sale(const Sale& s) {
  if (!valid_operation_id(s.operation_id) || s.number != sale_number(s.fiscal)) return sale_failure();
  if (!valid_id(s.organization_id) || !valid_id(s.warehouse_id) || !valid_id(s.client_id) || !valid_id(s.user_id))
    return sale_failure();
  if (!plausible_moment(s.occurred_at)) return sale_failure();
  if (s.lines.empty() || s.lines.size() > kMaxCartLines) return sale_failure();
  std::int64_t total = 0;
  for (std::size_t i = 0; i < s.lines.size(); ++i) {
    const SaleLine& line = s.lines[i];
    const auto earlier = s.lines.begin() + static_cast<std::ptrdiff_t>(i);
    const bool repeated = std::any_of(s.lines.begin(), earlier, [&](const SaleLine& l) { return l.product_id == line.product_id; });
    if (!valid_id(line.product_id) || repeated || line.quantity < 1 || line.quantity > kMaxLineQuantity ||
        line.unit_price_minor < 0 || line.unit_price_minor > kMaxMoneyMinor)
      return sale_failure();
    std::int64_t amount = 0;
    if (__builtin_mul_overflow(static_cast<std::int64_t>(line.quantity), line.unit_price_minor, &amount) ||
        __builtin_add_overflow(total, amount, &total))
      return sale_failure();
  }
  if (total > kMaxMoneyMinor || total != s.total_minor) return sale_failure();
  if (s.customer) {
    if (auto customer = validate_customer(*s.customer); !customer) return customer;
  }
  if (auto fiscal = validate_fiscal_evidence(s.fiscal); !fiscal) return fiscal;
  const auto text = sale_to_json(s);
  if (!text) return fail(std::string(text::unsupported_format));
  if (text->size() > kMaxRecordJsonBytes) return sale_failure();
  return {};
}

bool sale_lines_match_cart(const Sale& sale, std::span<const CartLine> cart) {
  if (sale.lines.size() != cart.size()) return false;
  return std::all_of(sale.lines.begin(), sale.lines.end(), [&](const SaleLine& line) {
    return std::any_of(cart.begin(), cart.end(), [&](const CartLine& c) {
      return c.product.id == line.product_id && c.quantity == line.quantity && c.product.reference_price_minor &&
             *c.product.reference_price_minor == line.unit_price_minor;
    });
  });
}

bool fiscal_evidence_eq(const FiscalEvidence& a, const FiscalEvidence& b) { return a == b; }

}  // namespace brovik

BROVIK_JSON_RECORD_INSTANCES(brovik::FiscalEvidence);
BROVIK_JSON_RECORD_INSTANCES(brovik::SaleLine);
BROVIK_JSON_RECORD_INSTANCES(brovik::Sale);
