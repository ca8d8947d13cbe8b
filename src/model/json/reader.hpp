#pragma once
// The two JSON readers. The byte reader takes raw bytes from outside and checks every
// string for valid UTF-8; the text reader takes text already known to be UTF-8. Apart from
// that check they accept and refuse the same inputs.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "model/json/error.hpp"

namespace brovik::json {

// A JSON number held in the class its text shows.
struct JsonNumber {
  enum class Class : std::uint8_t { Unsigned, Negative, Float };
  Class cls = Class::Unsigned;
  std::uint64_t u = 0;  // Unsigned
  std::int64_t i = 0;   // Negative
  double f = 0;         // Float
  friend bool operator==(const JsonNumber&, const JsonNumber&) = default;
};

inline constexpr int kNestingBudget = 128;

template <bool CheckUtf8>
class BasicReader {
 public:
  explicit BasicReader(std::string_view input) : in_(input) {}
  // The scratch text may hold a decoded password or token.
  ~BasicReader();
  BasicReader(const BasicReader&) = delete;
  BasicReader& operator=(const BasicReader&) = delete;

  void skip_ws() {
    while (pos_ < in_.size()) {
      const char c = in_[pos_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
      ++pos_;
    }
  }
  // The next byte after white space, or 0 at the end of the input.
  [[gnu::always_inline]] char peek() {
    if (pos_ < in_.size() && static_cast<unsigned char>(in_[pos_]) > ' ') [[likely]]
      return in_[pos_];
    return peek_after_space();
  }
  bool at_end() {
    skip_ws();
    return pos_ >= in_.size();
  }
  // Skips white space and takes the byte `c`, or fails.
  bool expect(char c) {
    if (pos_ < in_.size() && in_[pos_] == c) {
      ++pos_;
      return true;
    }
    return expect_after_space(c);
  }
  void advance() { ++pos_; }
  // Takes `bytes` when the input goes on with exactly them; otherwise leaves it as it was.
  [[gnu::always_inline]] bool take(std::string_view bytes) {
    if (in_.size() - pos_ < bytes.size() || std::memcmp(in_.data() + pos_, bytes.data(), bytes.size()) != 0)
      return false;
    pos_ += bytes.size();
    return true;
  }

  // Reads a JSON string at the position. The view points into the input when the string has
  // no escapes and into the scratch text otherwise; it is valid until the next string read.
  bool read_string(std::string_view& out);
  bool read_number(JsonNumber& out);
  bool read_bool(bool& out);
  bool read_null();
  // Checks one value of any shape for being well-formed and drops it. Never recursive, so no
  // depth of input can exhaust the stack; bound by the nesting budget only when asked, as a
  // value that is held to be read later is.
  bool skip_value(bool within_budget = false);

  // Every array or object opened while reading a typed value takes a unit of the budget.
  bool enter();
  void leave() { ++budget_; }

  // Records the first failure (with the position where the reader stopped) and returns false.
  bool fail(std::string_view what);
  bool fail_type(std::string_view expected);
  // After the value: nothing but white space may follow.
  bool finish();

  JsonError error() const;
  std::size_t position() const { return pos_; }
  std::string_view input() const { return in_; }

 private:
  char peek_after_space();
  bool expect_after_space(char c);
  [[gnu::noinline]] bool read_escaped(std::size_t start, std::size_t i, bool high, std::string_view& out);
  bool literal(std::string_view word);
  bool scan_number(JsonNumber* out);

  std::string_view in_;
  std::size_t pos_ = 0;
  int budget_ = kNestingBudget;
  std::string scratch_;
  std::string failure_;
  std::size_t failure_pos_ = 0;
  bool failed_ = false;
};

using JsonByteReader = BasicReader<true>;
using JsonTextReader = BasicReader<false>;

extern template class BasicReader<true>;
extern template class BasicReader<false>;

// Whether `bytes` is well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool valid_utf8(std::string_view bytes);

// How many bytes from the start of `text` go into a JSON string as they are: up to the first
// quotation mark, backslash or control byte.
std::size_t unescaped_length(std::string_view text);

}  // namespace brovik::json
