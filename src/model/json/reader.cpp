#include "model/json/reader.hpp"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// The stop bytes (bit set) and the bytes beyond ASCII (in `high`) of 16 bytes at `p`.
inline unsigned stops_of(const char* p, unsigned& high) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(0x1F)), _mm_set1_epi8(0x1F));
  const __m128i quote = _mm_cmpeq_epi8(v, _mm_set1_epi8('"'));
  const __m128i backslash = _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'));
  high = static_cast<unsigned>(_mm_movemask_epi8(v));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(control, _mm_or_si128(quote, backslash))));
}
#endif

// The end of the run of plain bytes (no stop byte) that starts at `i`: the position of the
// first stop byte, or `size`. Sets `high` when the run holds a byte beyond ASCII, the only
// case in which its UTF-8 needs checking. Strings are scanned 16 bytes at a time; the last
// few bytes of an input are scanned as the last 16, so nothing past the input is read.
[[gnu::always_inline]] inline std::size_t plain_run(const char* data, std::size_t size, std::size_t i, bool& high) {
#if defined(__SSE2__)
  unsigned h = 0;
  while (size - i >= 16) {
    const unsigned stops = stops_of(data + i, h);
    if (stops != 0) {
      const unsigned before = (1u << __builtin_ctz(stops)) - 1;
      high = high || (h & before) != 0;
      return i + static_cast<std::size_t>(__builtin_ctz(stops));
    }
    high = high || h != 0;
    i += 16;
  }
  if (size >= 16 && i < size) {
    const std::size_t seen = 16 - (size - i);  // bytes of the last 16 before `i`
    unsigned stops = stops_of(data + size - 16, h) >> seen;
    h >>= seen;
    if (stops == 0) {
      high = high || h != 0;
      return size;
    }
    const unsigned before = (1u << __builtin_ctz(stops)) - 1;
    high = high || (h & before) != 0;
    return i + static_cast<std::size_t>(__builtin_ctz(stops));
  }
#endif
  unsigned char any = 0;
  while (i < size && !kStops.stop[static_cast<unsigned char>(data[i])]) any |= static_cast<unsigned char>(data[i++]);
  high = high || (any & 0x80) != 0;
  return i;
}

}  // namespace

namespace {

// One character at `p`, checked whole: its length, or 0 when it is not well-formed UTF-8.
std::size_t utf8_char(const unsigned char* p, const unsigned char* end) {
  const auto cont = [](unsigned char b) { return (b & 0xC0) == 0x80; };
  const unsigned char c = *p;
  if (c < 0x80) return 1;
  if (c < 0xC2) return 0;  // a continuation byte first, or an overlong two-byte form
  if (c < 0xE0) return end - p >= 2 && cont(p[1]) ? 2 : 0;
  if (c < 0xF0) {
    if (end - p < 3 || !cont(p[1]) || !cont(p[2])) return 0;
    if (c == 0xE0 && p[1] < 0xA0) return 0;  // overlong
    if (c == 0xED && p[1] >= 0xA0) return 0;  // surrogates
    return 3;
  }
  if (c < 0xF5) {
    if (end - p < 4 || !cont(p[1]) || !cont(p[2]) || !cont(p[3])) return 0;
    if (c == 0xF0 && p[1] < 0x90) return 0;  // overlong
    if (c == 0xF4 && p[1] >= 0x90) return 0;  // beyond U+10FFFF
    return 4;
  }
  return 0;
}

}  // namespace

bool valid_utf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
#if defined(__SSE2__)
    // Sixteen bytes at a time while they are ASCII and two-byte sequences (Cyrillic): every
    // continuation byte must follow a lead byte C2-DF and every such lead byte must be
    // followed by one, across the blocks too. Longer sequences go to the step below.
    unsigned lead_before = 0;  // the byte before `p` is a lead byte whose continuation is at `p`
    while (end - p >= 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const auto high = static_cast<unsigned>(_mm_movemask_epi8(v));
      if (high == 0) {
        if (lead_before != 0) return false;
        p += 16;
        continue;
      }
      // As signed bytes, continuation bytes 80-BF are -128..-65 and lead bytes C2-DF -62..-33.
      const auto conts = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(v, _mm_set1_epi8(-64))));
      const auto leads = static_cast<unsigned>(_mm_movemask_epi8(
          _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(-63)), _mm_cmplt_epi8(v, _mm_set1_epi8(-32)))));
      if ((high & ~(conts | leads)) != 0) break;
      if ((((leads << 1) | lead_before) & 0xFFFF) != conts) return false;
      lead_before = leads >> 15;
      p += 16;
    }
    if (lead_before != 0) --p;  // the step below reads that sequence whole
    const auto* stop = end - p > 16 ? p + 16 : end;
#else
    const auto* stop = end;
#endif
    while (p < stop) {
      const std::size_t n = utf8_char(p, end);
      if (n == 0) return false;
      p += n;
    }
  }
  return true;
}

std::size_t unescaped_length(std::string_view text) {
  bool high = false;
  return plain_run(text.data(), text.size(), 0, high);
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
char BasicReader<CheckUtf8>::peek_after_space() {
  skip_ws();
  return pos_ < in_.size() ? in_[pos_] : '\0';
}

template <bool CheckUtf8>
bool BasicReader<CheckUtf8>::expect_after_space(char c) {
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
  bool high = false;  // a byte beyond ASCII seen: only then is UTF-8 checked
  const std::size_t i = plain_run(data, size, start, high);
  if (i < size && data[i] == '"') [[likely]] {
    out = std::string_view(data + start, i - start);
    if (CheckUtf8 && high && !valid_utf8(out)) {
      pos_ = i;
      return fail("invalid unicode in string");
    }
    pos_ = i + 1;
    return true;
  }
  return read_escaped(start, i, high, out);
}

// The string from `start` holds escapes (or a fault) from `i` on: it is decoded into the
// scratch text.
template <bool CheckUtf8>
bool BasicReader<CheckUtf8>::read_escaped(std::size_t start, std::size_t i, bool high, std::string_view& out) {
  const char* data = in_.data();
  const std::size_t size = in_.size();
  // Escapes (or a fault): decode into the scratch text.
  scratch_.assign(data + start, i - start);
  if (CheckUtf8 && high && !valid_utf8(scratch_)) {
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
    bool run_high = false;
    i = plain_run(data, size, i, run_high);
    if (CheckUtf8 && run_high && !valid_utf8(in_.substr(run, i - run))) {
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
  // The magnitude of the first 19 digits, which cannot overflow, accumulated while scanning.
  std::uint64_t mag = 0;
  if (d[i] == '0') {
    ++i;
    if (i < n && is_digit(d[i])) {
      pos_ = i;
      return fail("invalid number");
    }
  } else {
    while (i < n && is_digit(d[i])) {
      if (i - int_start < 19) mag = mag * 10 + static_cast<std::uint64_t>(d[i] - '0');
      ++i;
    }
  }
  const std::size_t int_digits = i - int_start;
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
  if (!is_float && int_digits <= 20) {
    // Past 20 digits, or on overflow at the twentieth, the number is a float.
    bool overflow = false;
    if (int_digits == 20) {
      const auto digit = static_cast<std::uint64_t>(d[int_start + 19] - '0');
      overflow = mag > (UINT64_MAX - digit) / 10;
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
