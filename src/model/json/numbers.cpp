#include "model/json/numbers.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace brovik::json {

std::size_t format_u64(std::uint64_t value, char* out) {
  return static_cast<std::size_t>(std::to_chars(out, out + kNumberRoom, value).ptr - out);
}

std::size_t format_i64(std::int64_t value, char* out) {
  return static_cast<std::size_t>(std::to_chars(out, out + kNumberRoom, value).ptr - out);
}

std::size_t format_double(double value, char* out) {
  char* p = out;
  if (std::signbit(value)) *p++ = '-';
  const double magnitude = std::fabs(value);
  if (magnitude == 0.0) {
    std::memcpy(p, "0.0", 3);
    return static_cast<std::size_t>(p + 3 - out);
  }
  // The shortest round-trip digits in scientific layout: d[.ddd]e±XX.
  char sci[kNumberRoom];
  const auto res = std::to_chars(sci, sci + sizeof sci, magnitude, std::chars_format::scientific);
  const std::string_view s(sci, static_cast<std::size_t>(res.ptr - sci));
  const std::size_t e_pos = s.find('e');
  char digits[20];
  std::size_t n = 0;
  for (std::size_t i = 0; i < e_pos; ++i)
    if (s[i] != '.') digits[n++] = s[i];
  int exponent = 0;
  std::from_chars(s.data() + e_pos + 1 + (s[e_pos + 1] == '+' ? 1 : 0), s.data() + s.size(), exponent);

  const int count = static_cast<int>(n);
  if (exponent >= -5 && exponent <= 15) {
    if (exponent >= count - 1) {
      std::memcpy(p, digits, n);
      p += n;
      for (int i = 0; i < exponent - count + 1; ++i) *p++ = '0';
      *p++ = '.';
      *p++ = '0';
    } else if (exponent >= 0) {
      std::memcpy(p, digits, static_cast<std::size_t>(exponent + 1));
      p += exponent + 1;
      *p++ = '.';
      std::memcpy(p, digits + exponent + 1, n - static_cast<std::size_t>(exponent + 1));
      p += n - static_cast<std::size_t>(exponent + 1);
    } else {
      *p++ = '0';
      *p++ = '.';
      for (int i = 0; i < -exponent - 1; ++i) *p++ = '0';
      std::memcpy(p, digits, n);
      p += n;
    }
  } else {
    *p++ = digits[0];
    if (n > 1) {
      *p++ = '.';
      std::memcpy(p, digits + 1, n - 1);
      p += n - 1;
    }
    *p++ = 'e';
    *p++ = exponent < 0 ? '-' : '+';
    p = std::to_chars(p, p + 8, exponent < 0 ? -exponent : exponent).ptr;
  }
  return static_cast<std::size_t>(p - out);
}

namespace {

// Whether the decimal text's magnitude is below 1: the place of its first non-zero digit,
// moved by the exponent, is after the decimal point. Only asked of numbers out of range, so
// the text has a non-zero digit.
bool below_one(std::string_view text) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  const std::size_t e = text.find_first_of("eE");
  const std::string_view mantissa = text.substr(0, e);
  const std::size_t point = mantissa.find('.');
  const std::size_t whole_digits = point == std::string_view::npos ? mantissa.size() : point;
  std::int64_t place = 0;  // power of ten of the first non-zero digit, before the exponent
  for (std::size_t i = 0; i < mantissa.size(); ++i) {
    if (mantissa[i] == '.' || mantissa[i] == '0') continue;
    place = i < whole_digits ? static_cast<std::int64_t>(whole_digits - i) - 1 : -static_cast<std::int64_t>(i - whole_digits);
    break;
  }
  std::int64_t exponent = 0;
  if (e != std::string_view::npos) {
    std::string_view digits = text.substr(e + 1);
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
    // Saturates far beyond any double's range; only the side of zero matters.
    for (const char c : digits) exponent = std::min<std::int64_t>(exponent * 10 + (c - '0'), 1'000'000'000);
    if (negative) exponent = -exponent;
  }
  return place + exponent < 0;
}

}  // namespace

std::optional<double> parse_double(std::string_view text) {
  double value = 0;
  const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
  if (res.ec == std::errc() && res.ptr == text.data() + text.size()) return value;
  // from_chars reads subnormals but refuses a value that rounds to zero or to infinity. The
  // nearest double of the first is zero with the text's sign; the second has none.
  if (res.ec != std::errc::result_out_of_range || res.ptr != text.data() + text.size() || !below_one(text))
    return std::nullopt;
  return text.front() == '-' ? -0.0 : 0.0;
}

}  // namespace brovik::json
