#pragma once
// What the cashier types or scans, and what the store keeps as text, turned into values of the
// records and back. Pure functions: no state, no files, no blocking; any thread may call them.
#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "model/cart.hpp"
#include "model/customer.hpp"
#include "model/product.hpp"

namespace brovik {

// A money field as the cashier typed it: white space around it and a decimal comma allowed.
// Nothing when the text is not an amount from 0 to kMaxMoneyMinor.
std::optional<std::int64_t> parse_money_input(std::string_view text);

// A strict decimal text: digits, then optionally a point and at most two digits ("12", "12.",
// "12.5", "12.05"). No sign, spaces, comma or exponent. Amounts above kMaxMoneyMinor are refused.
std::optional<std::int64_t> parse_money_minor(std::string_view text);

// The sum of quantity × reference price over the lines, in minor units. Nothing when a line's
// product has no price or the sum leaves signed 64 bits; an empty cart costs 0.
std::optional<std::int64_t> cart_total_minor(std::span<const CartLine> lines);

// How a product list ordered by size places a size text: the letter ladder XXXS..XXXXL first,
// then whole numbers by value, then everything else by the bytes of its upper-cased text.
enum class SizeKind : std::uint8_t { Ladder = 0, Number = 1, Other = 2 };

struct SizeSortKey {
  SizeKind kind = SizeKind::Other;
  std::int64_t value = 0;  // the rung of the ladder, the number, or 0
  std::string text;        // trimmed and upper-cased; breaks ties byte by byte
  friend auto operator<=>(const SizeSortKey&, const SizeSortKey&) = default;
};

SizeSortKey size_sort_key(std::string_view size);

// The longest code a scan may carry, in bytes.
inline constexpr std::size_t kMaxScannedCode = 512;

// The one product of the list that carries a scanned code (the scanner's trailing CR/LF
// removed); the pointer points into `products`. Fails with a text for the cashier when the
// code is empty or too long, when no product has it, or when several do.
Result<const Product*, std::string> find_product_by_barcode(std::span<const Product> products,
                                                            std::string_view code);

// Decimal Unix seconds shown as local time "dd.mm.yyyy HH:MM" by the system's time-zone rules;
// text::time_unknown when the text is no such number or its local year is not 1 to 9999.
std::string format_stored_time(std::string_view stored);

// Which of its three Russian forms a noun takes after the count `n`: "1 вариант",
// "2 варианта", "5 вариантов"; by the last two digits, so 11 to 14 take the third form and 21,
// 22 the first two again.
enum class CountForm : std::uint8_t { One, Few, Many };
CountForm russian_count_form(std::uint64_t n);

// The customer picker's filter: the trimmed query, lower-cased, found in the lower-cased name,
// the phone as stored or the lower-cased e-mail. A blank query matches everyone.
bool customer_matches_query(const Customer& customer, std::string_view query);

}  // namespace brovik
