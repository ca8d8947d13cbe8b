/*
 * Writes kopeck amounts as rubles with two kopeck digits into the caller's fixed buffer, and makes
 * an owned string of a price or the missing-value mark.
 */
#include "app/look/money.hpp"

#include <charconv>

#include "app/look/texts.hpp"

namespace brovik::app {

std::string_view rubles_text(RublesText& out, std::int64_t minor) {
  // The sign apart, so that -5 kopecks keep theirs and the most negative amount its digits.
  const bool negative = minor < 0;
  // Negating in unsigned arithmetic keeps the most negative amount in range: its magnitude fits an
  // unsigned 64-bit value, though not a signed one.
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(minor) : static_cast<std::uint64_t>(minor);
  char* at = out.data();
  if (negative) *at++ = '-';
  at = std::to_chars(at, out.data() + out.size(), magnitude / 100).ptr;
  // 12345 gives 123 rubles, then kopecks 45, written as '4' and '5'.
  const auto kopecks = static_cast<unsigned>(magnitude % 100);
  *at++ = '.';
  *at++ = static_cast<char>('0' + kopecks / 10);
  *at++ = static_cast<char>('0' + kopecks % 10);
  return {out.data(), static_cast<std::size_t>(at - out.data())};
}

std::string price_text(std::optional<std::int64_t> minor) {
  if (!minor) return std::string(text::no_value);
  RublesText rubles;
  return std::string(rubles_text(rubles, *minor));
}

}  // namespace brovik::app
