#include "model/json/numbers.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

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

std::optional<double> parse_double(std::string_view text) {
  double value = 0;
  const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
  if (res.ec == std::errc() && res.ptr == text.data() + text.size()) return value;
  // from_chars refuses results it cannot represent, underflow included; strtod rounds an
  // underflow to the nearest subnormal or zero and reports overflow as HUGE_VAL.
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  const std::string copy(text);
  char* end = nullptr;
  value = strtod_l(copy.c_str(), &end, c_locale);
  if (end != copy.c_str() + copy.size() || std::isinf(value)) return std::nullopt;
  return value;
}

}  // namespace brovik::json
