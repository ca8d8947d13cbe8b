/*
 * Turns cashier input and stored texts into record values: money texts into minor units, size
 * texts into sort keys, a scanned code into one product, stored seconds into a local time text and
 * a count into a Russian noun form. parse_money_input only trims and swaps commas, leaving the
 * format and the kMaxMoneyMinor cap to parse_money_minor. Trimming and case come from the Unicode
 * helpers; where ICU cannot map a text, size keys keep the trimmed text and customer matching
 * matches nothing. Failures for the cashier use the shared texts of texts.hpp.
 */
#include "model/text_helpers.hpp"

#include <array>
#include <charconv>
#include <cstdio>
#include <string>

#include "base/limits.hpp"
#include "model/code_points.hpp"
#include "model/texts.hpp"
#include "model/unicode_text.hpp"
#include "platform/local_time.hpp"

namespace brovik {

namespace {

// A rung's index is its Ladder value in size_sort_key, so this order is the sort order: "S" is
// rung 3 and "XL" rung 6.
constexpr std::array<std::string_view, 10> kSizeLadder = {"XXXS", "XXS", "XS", "S",    "M",
                                                          "L",    "XL",  "XXL", "XXXL", "XXXXL"};

// An optional single sign, then one or more ASCII digits; nothing when it does not fit int64.
std::optional<std::int64_t> parse_signed_decimal(std::string_view s) {
  std::string_view digits = s;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (digits.empty() || !all_ascii_digits(digits)) return std::nullopt;
  // from_chars takes a minus sign (and so reaches INT64_MIN) but no plus sign.
  const std::string_view number = s.front() == '+' ? digits : s;
  std::int64_t value = 0;
  // For "+42" only "42" is parsed; "-9223372036854775808" yields INT64_MIN, and any value beyond
  // int64 sets an error and gives nothing.
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (ec != std::errc() || end != number.data() + number.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::int64_t> parse_money_input(std::string_view text) {
  std::string normalized(trim_white_space(text));
  // Only commas become points, so "1,5" reads as 1.5; a second separator, as in "1,5.2", leaves a
  // three-character fraction that the strict parse refuses.
  for (char& c : normalized) {
    if (c == ',') c = '.';
  }
  return parse_money_minor(normalized);
}

std::optional<std::int64_t> parse_money_minor(std::string_view text) {
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  // Without a point the fraction is empty, so "12" and "12." both give 1200.
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if (whole.empty() || !all_ascii_digits(whole)) return std::nullopt;
  if (fraction.size() > 2 || !all_ascii_digits(fraction)) return std::nullopt;

  std::int64_t units = 0;
  const auto [end, ec] = std::from_chars(whole.data(), whole.data() + whole.size(), units);
  if (ec != std::errc() || end != whole.data() + whole.size()) return std::nullopt;

  std::int64_t minor = 0;
  // The first fraction digit counts tens of minor units: "12.5" gives 1200 + 50 = 1250, "12.05"
  // gives 1200 + 0 + 5 = 1205.
  if (!fraction.empty()) minor += (fraction[0] - '0') * 10;
  if (fraction.size() == 2) minor += fraction[1] - '0';

  std::int64_t amount = 0;
  // The whole part fits int64 yet can overflow once multiplied by 100, as 100000000000000000 does;
  // that gives nothing rather than a wrapped amount.
  if (__builtin_mul_overflow(units, std::int64_t{100}, &amount) || __builtin_add_overflow(amount, minor, &amount)) {
    return std::nullopt;
  }
  if (amount > kMaxMoneyMinor) return std::nullopt;
  return amount;
}

std::optional<std::int64_t> cart_total_minor(std::span<const CartLine> lines) {
  std::int64_t total = 0;
  for (const CartLine& line : lines) {
    // One unpriced line makes the whole total unknown rather than a partial sum.
    if (!line.product.reference_price_minor) return std::nullopt;
    std::int64_t cost = 0;
    if (__builtin_mul_overflow(std::int64_t{line.quantity}, *line.product.reference_price_minor, &cost) ||
        __builtin_add_overflow(total, cost, &total)) {
      return std::nullopt;
    }
  }
  return total;
}

SizeSortKey size_sort_key(std::string_view size) {
  const std::string_view trimmed = trim_white_space(size);
  // Upper-casing first lets "xl" match rung 6; " m " gives {Ladder, 4, "M"}.
  std::optional<std::string> upper = to_upper_case(trimmed);
  // A text ICU cannot map (beyond its 2 GiB limit) is no size of either list: it goes with
  // the other texts, as it stands.
  if (!upper) return SizeSortKey{SizeKind::Other, 0, std::string(trimmed)};

  for (std::size_t rung = 0; rung < kSizeLadder.size(); ++rung) {
    if (*upper == kSizeLadder[rung]) return SizeSortKey{SizeKind::Ladder, static_cast<std::int64_t>(rung), *upper};
  }
  // A signed number is a Number too; "+2" and "2" tie on value and split on their kept bytes, "+"
  // sorting first.
  if (const auto number = parse_signed_decimal(*upper)) return SizeSortKey{SizeKind::Number, *number, *upper};
  return SizeSortKey{SizeKind::Other, 0, std::move(*upper)};
}

Result<const Product*, std::string> find_product_by_barcode(std::span<const Product> products,
                                                            std::string_view code) {
  while (!code.empty() && (code.back() == '\r' || code.back() == '\n')) code.remove_suffix(1);
  if (code.empty() || code.size() > kMaxScannedCode) return fail(std::string(text::scan_product_barcode));

  const auto carries = [code](const Product& p) {
    for (const std::string& barcode : p.barcodes) {
      if (barcode == code) return true;
    }
    return false;
  };
  // The inner search starts after the first carrier: a code on products 2 and 5 fails as shared,
  // one on product 2 alone returns &products[2].
  for (std::size_t i = 0; i < products.size(); ++i) {
    if (!carries(products[i])) continue;
    for (std::size_t j = i + 1; j < products.size(); ++j) {
      if (carries(products[j])) return fail(std::string(text::barcode_of_several_products));
    }
    return &products[i];
  }
  return fail(std::string(text::barcode_not_found));
}

std::string format_stored_time(std::string_view stored) {
  const auto seconds = parse_signed_decimal(stored);
  if (!seconds) return std::string(text::time_unknown);
  const auto local = platform::local_time(*seconds);
  // The year bound keeps the %04d field at four digits.
  if (!local || local->year < 1 || local->year > 9999) return std::string(text::time_unknown);

  char out[32];
  std::snprintf(out, sizeof out, "%02d.%02d.%04d %02d:%02d", local->day, local->month, static_cast<int>(local->year),
                local->hour, local->minute);
  return out;
}

CountForm russian_count_form(std::uint64_t n) {
  // 111 has tens 11 and takes Many; 21 has ones 1 and takes One; 102 takes Few.
  const std::uint64_t tens = n % 100;
  const std::uint64_t ones = n % 10;
  if (tens >= 11 && tens <= 14) return CountForm::Many;
  if (ones == 1) return CountForm::One;
  if (ones >= 2 && ones <= 4) return CountForm::Few;
  return CountForm::Many;
}

bool customer_matches_query(const Customer& customer, std::string_view query) {
  const std::string_view trimmed = trim_white_space(query);
  // A blank query is settled before any case mapping.
  if (trimmed.empty()) return true;
  // A text ICU cannot map (beyond its 2 GiB limit) matches nothing rather than everything.
  const std::optional<std::string> needle = to_lower_case(trimmed);
  if (!needle) return false;
  // The phone is searched as stored, without lowering; name and e-mail are lowered on every call.
  const auto holds = [&needle](std::string_view field) { return field.find(*needle) != std::string_view::npos; };
  const auto holds_lowered = [&holds](std::string_view field) {
    const std::optional<std::string> lowered = to_lower_case(field);
    return lowered && holds(*lowered);
  };
  return holds_lowered(customer.name) || holds(customer.phone) || holds_lowered(customer.email);
}

}  // namespace brovik
