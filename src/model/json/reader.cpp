#include "model/json/reader.hpp"

#include <cstring>

#include "base/secret.hpp"
#include "model/code_points.hpp"
#include "model/json/numbers.hpp"

namespace brovik::json {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Bytes that end a plain run inside a string: the quotation mark, the backslash and the
// control bytes.
constexpr auto kStops = [] {
  struct T { bool stop[256]; } t{};
  for (int b = 0; b < 0x20; ++b) t.stop[b] = true;
  t.stop[static_cast<unsigned char>('"')] = true;
  t.stop[static_cast<unsigned char>('\\')] = true;
  return t;
}();

}  // namespace

bool valid_utf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  const auto cont = [](unsigned char b) { return (b & 0xC0) == 0x80; };
  while (p < end) {
    // Eight bytes at a time while they are all ASCII or four two-byte sequences (Cyrillic).
    while (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      if ((word & 0x8080808080808080ULL) == 0) {
        p += 8;
        continue;
      }
      const bool pairs = (word & 0xC0E0C0E0C0E0C0E0ULL) == 0x80C080C080C080C0ULL &&
                         (word & 0x1EULL) && (word & 0x1E0000ULL) && (word & 0x1E00000000ULL) &&
                         (word & 0x1E000000000000ULL);  // no overlong lead C0 or C1
      if (!pairs) break;
      p += 8;
    }
    if (p >= end) break;
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
    } else if (c < 0xC2) {
      return false;  // a continuation byte first, or an overlong two-byte form
    } else if (c < 0xE0) {
      if (end - p < 2 || !cont(p[1])) return false;
      p += 2;
    } else if (c < 0xF0) {
      if (end - p < 3 || !cont(p[1]) || !cont(p[2])) return false;
      if (c == 0xE0 && p[1] < 0xA0) return false;  // overlong
      if (c == 0xED && p[1] >= 0xA0) return false;  // surrogates
      p += 3;
    } else if (c < 0xF5) {
      if (end - p < 4 || !cont(p[1]) || !cont(p[2]) || !cont(p[3])) return false;
      if (c == 0xF0 && p[1] < 0x90) return false;  // overlong
      if (c == 0xF4 && p[1] >= 0x90) return false;  // beyond U+10FFFF
      p += 4;
    } else {
      return false;
    }
  }
  return true;
}

template <bool CheckUtf8>
BasicReader<CheckUtf8>::~BasicReader() {
  wipe_bytes(scratch_.data(), scratch_.capacity() + 1);
}

template <bool CheckUtf8>
bool BasicReader<CheckUtf8>::fail(std::string_view what) {
  if (!failed_) {
    failed_ = true;
    failure_ = what;
    failure_pos_ = pos_;
  }
  return false;
}

template <bool CheckUtf8>
bool BasicReader<CheckUtf8>::fail_type(std::string_view expected) {
  std::string what = "invalid type: expected ";
  what += expected;
  return fail(what);
}

template <bool CheckUtf8>
JsonError BasicReader<CheckUtf8>::error() const {
  JsonError e;
  e.message = failed_ ? failure_ : "unknown error";
  e.line = 1;
  std::size_t line_start = 0;
  const std::size_t stop = failure_pos_ < in_.size() ? failure_pos_ : in_.size();
  for (std::size_t i = 0; i < stop; ++i)
    if (in_[i] == '\n') {
      ++e.line;
      line_start = i + 1;
    }
  e.column = stop - line_start + 1;
  return e;
}

template <bool CheckUtf8>
bool BasicReader<CheckUtf8>::expect(char c) {
  if (peek() != c) {
    if (pos_ >= in_.size()) return fail("unexpected end of input");
    return fail(std::string("expected '") + c + "'");
  }
  ++pos_;
  return true;
}

template <bool CheckUtf8>
bool BasicReader<CheckUtf8>::enter() {
  if (budget_ <= 1) return fail("recursion limit exceeded");
  --budget_;
  return true;
}

template <bool CheckUtf8>
bool BasicReader<CheckUtf8>::finish() {
  if (!at_end()) return fail("trailing characters");
  return true;
}

template <bool CheckUtf8>
bool BasicReader<CheckUtf8>::literal(std::string_view word) {
  if (in_.substr(pos_, word.size()) != word) {
    if (in_.size() - pos_ < word.size() && word.substr(0, in_.size() - pos_) == in_.substr(pos_))
      return fail("unexpected end of input");
    return fail("expected ident");
  }
  pos_ += word.size();
  return true;
}

template <bool CheckUtf8>
bool BasicReader<CheckUtf8>::read_bool(bool& out) {
  const char c = peek();
  if (c == 't') {
    out = true;
    return literal("true");
  }
  if (c == 'f') {
    out = false;
    return literal("false");
  }
  if (c == '\0' && pos_ >= in_.size()) return fail("unexpected end of input");
  return fail_type("a boolean");
}

template <bool CheckUtf8>
bool BasicReader<CheckUtf8>::read_null() {
  if (peek() != 'n') return fail_type("null");
  return literal("null");
}

template <bool CheckUtf8>
bool BasicReader<CheckUtf8>::read_string(std::string_view& out) {
  if (peek() != '"') {
    if (pos_ >= in_.size()) return fail("unexpected end of input");
    return fail_type("a string");
  }
  const std::size_t start = ++pos_;
  const char* data = in_.data();
  const std::size_t size = in_.size();
  std::size_t i = start;
  std::uint64_t high = 0;  // any byte beyond ASCII seen: only then is UTF-8 checked
  // Eight bytes at a time while none of them is a quotation mark, a backslash or a control byte.
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
  const auto has_zero = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
  while (size - i >= 8) {
    std::uint64_t w;
    std::memcpy(&w, data + i, 8);
    if (((w - kOnes * 0x20) & ~w & kHighs) | has_zero(w ^ (kOnes * '"')) | has_zero(w ^ (kOnes * '\\'))) break;
    high |= w;
    i += 8;
  }
  while (i < size && !kStops.stop[static_cast<unsigned char>(data[i])]) high |= static_cast<unsigned char>(data[i++]);
  if (i < size && data[i] == '"') {
    out = in_.substr(start, i - start);
    if (CheckUtf8 && (high & kHighs) && !valid_utf8(out)) {
      pos_ = i;
      return fail("invalid unicode in string");
    }
    pos_ = i + 1;
    return true;
  }
  // Escapes (or a fault): decode into the scratch text.
  scratch_.assign(data + start, i - start);
  if (CheckUtf8 && !valid_utf8(scratch_)) {
    pos_ = i;
    return fail("invalid unicode in string");
  }
  for (;;) {
    if (i >= size) {
      pos_ = i;
      return fail("EOF while parsing a string");
    }
    const char c = data[i];
    if (c == '"') break;
    if (c != '\\') {
      pos_ = i;
      return fail("control character found while parsing a string");
    }
    if (i + 1 >= size) {
      pos_ = i + 1;
      return fail("EOF while parsing a string");
    }
    const char e = data[i + 1];
    i += 2;
    switch (e) {
      case '"': scratch_.push_back('"'); break;
      case '\\': scratch_.push_back('\\'); break;
      case '/': scratch_.push_back('/'); break;
      case 'b': scratch_.push_back('\b'); break;
      case 'f': scratch_.push_back('\f'); break;
      case 'n': scratch_.push_back('\n'); break;
      case 'r': scratch_.push_back('\r'); break;
      case 't': scratch_.push_back('\t'); break;
      case 'u': {
        auto unit = [&](std::uint32_t& v) {
          if (size - i < 4) return false;
          v = 0;
          for (int k = 0; k < 4; ++k) {
            const int h = hex_value(data[i + static_cast<std::size_t>(k)]);
            if (h < 0) return false;
            v = (v << 4) | static_cast<std::uint32_t>(h);
          }
          i += 4;
          return true;
        };
        std::uint32_t cp;
        if (!unit(cp)) {
          pos_ = i;
          return fail("invalid escape");
        }
        if (cp >= 0xDC00 && cp <= 0xDFFF) {
          pos_ = i;
          return fail("lone leading surrogate in hex escape");
        }
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          std::uint32_t low;
          if (size - i < 2 || data[i] != '\\' || data[i + 1] != 'u') {
            pos_ = i;
            return fail("unexpected end of hex escape");
          }
          i += 2;
          if (!unit(low) || low < 0xDC00 || low > 0xDFFF) {
            pos_ = i;
            return fail("lone leading surrogate in hex escape");
          }
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        append_utf8(scratch_, cp);
        break;
      }
      default:
        pos_ = i - 1;
        return fail("invalid escape");
    }
    const std::size_t run = i;
    while (i < size && !kStops.stop[static_cast<unsigned char>(data[i])]) ++i;
    if (CheckUtf8 && !valid_utf8(in_.substr(run, i - run))) {
      pos_ = i;
      return fail("invalid unicode in string");
    }
    scratch_.append(data + run, i - run);
  }
  pos_ = i + 1;
  out = scratch_;
  return true;
}

template <bool CheckUtf8>
bool BasicReader<CheckUtf8>::scan_number(JsonNumber* out) {
  const std::size_t start = pos_;
  const char* d = in_.data();
  const std::size_t n = in_.size();
  std::size_t i = pos_;
  const bool negative = i < n && d[i] == '-';
  if (negative) ++i;
  if (i >= n) {
    pos_ = i;
    return fail("EOF while parsing a value");
  }
  if (!is_digit(d[i])) {
    pos_ = i;
    return fail("invalid number");
  }
  const std::size_t int_start = i;
  if (d[i] == '0') {
    ++i;
    if (i < n && is_digit(d[i])) {
      pos_ = i;
      return fail("invalid number");
    }
  } else {
    while (i < n && is_digit(d[i])) ++i;
  }
  const std::size_t int_end = i;
  bool is_float = false;
  if (i < n && d[i] == '.') {
    ++i;
    if (i >= n || !is_digit(d[i])) {
      pos_ = i;
      return fail("invalid number");
    }
    while (i < n && is_digit(d[i])) ++i;
    is_float = true;
  }
  if (i < n && (d[i] == 'e' || d[i] == 'E')) {
    ++i;
    if (i < n && (d[i] == '+' || d[i] == '-')) ++i;
    if (i >= n || !is_digit(d[i])) {
      pos_ = i;
      return fail("invalid number");
    }
    while (i < n && is_digit(d[i])) ++i;
    is_float = true;
  }
  pos_ = i;
  JsonNumber num;
  if (!is_float) {
    // Accumulate the magnitude; past 20 digits or on overflow the number is a float.
    std::uint64_t mag = 0;
    bool overflow = false;
    for (std::size_t k = int_start; k < int_end; ++k) {
      const auto digit = static_cast<std::uint64_t>(d[k] - '0');
      if (mag > (UINT64_MAX - digit) / 10) {
        overflow = true;
        break;
      }
      mag = mag * 10 + digit;
    }
    if (!overflow && !negative) {
      num.cls = JsonNumber::Class::Unsigned;
      num.u = mag;
      if (out) *out = num;
      return true;
    }
    if (!overflow && negative && mag != 0 && mag <= (std::uint64_t{1} << 63)) {
      num.cls = JsonNumber::Class::Negative;
      num.i = mag == (std::uint64_t{1} << 63) ? INT64_MIN : -static_cast<std::int64_t>(mag);
      if (out) *out = num;
      return true;
    }
  }
  const auto value = parse_double(in_.substr(start, i - start));
  if (!value) return fail("number out of range");
  num.cls = JsonNumber::Class::Float;
  num.f = *value;
  if (out) *out = num;
  return true;
}

template <bool CheckUtf8>
bool BasicReader<CheckUtf8>::read_number(JsonNumber& out) {
  const char c = peek();
  if (c == '-' || is_digit(c)) return scan_number(&out);
  if (pos_ >= in_.size()) return fail("unexpected end of input");
  return fail_type("a number");
}

template <bool CheckUtf8>
bool BasicReader<CheckUtf8>::skip_value(bool within_budget) {
  // Open containers, innermost last: '[' or '{'. Kept on the heap.
  std::string open;
  std::string_view ignored;
  for (;;) {
    // A value is expected here.
    const char c = peek();
    bool opened = false;
    switch (c) {
      case '{':
        if (within_budget && !enter()) return false;
        ++pos_;
        if (peek() == '}') {
          ++pos_;
          if (within_budget) leave();
          break;
        }
        open.push_back('{');
        if (!read_string(ignored) || !expect(':')) return false;
        opened = true;
        break;
      case '[':
        if (within_budget && !enter()) return false;
        ++pos_;
        if (peek() == ']') {
          ++pos_;
          if (within_budget) leave();
          break;
        }
        open.push_back('[');
        opened = true;
        break;
      case '"':
        if (!read_string(ignored)) return false;
        break;
      case 't':
        if (!literal("true")) return false;
        break;
      case 'f':
        if (!literal("false")) return false;
        break;
      case 'n':
        if (!literal("null")) return false;
        break;
      default:
        if (c == '-' || is_digit(c)) {
          if (!scan_number(nullptr)) return false;
          break;
        }
        if (pos_ >= in_.size()) return fail("EOF while parsing a value");
        return fail("expected value");
    }
    if (opened) continue;
    // After a value: close containers or move to the next element.
    for (;;) {
      if (open.empty()) return true;
      const char next = peek();
      if (next == ',') {
        ++pos_;
        if (open.back() == '{') {
          if (!read_string(ignored) || !expect(':')) return false;
        }
        break;
      }
      if ((next == ']' && open.back() == '[') || (next == '}' && open.back() == '{')) {
        ++pos_;
        open.pop_back();
        if (within_budget) leave();
        continue;
      }
      if (pos_ >= in_.size()) return fail("EOF while parsing a value");
      return fail(open.back() == '[' ? "expected ',' or ']'" : "expected ',' or '}'");
    }
  }
}

template class BasicReader<true>;
template class BasicReader<false>;

}  // namespace brovik::json
