#include "model/unicode_text.hpp"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace brovik {

namespace {

bool is_white_space(UChar32 c) { return c >= 0 && u_isUWhiteSpace(c); }

using CaseMapping = void (*)(const char*, uint32_t, icu::StringPiece, icu::ByteSink&, icu::Edits*,
                             UErrorCode&);

std::optional<std::string> map_case(std::string_view text, CaseMapping mapping) {
  // ICU measures text in 32-bit signed lengths.
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) return std::nullopt;
  std::string out;
  icu::StringByteSink<std::string> sink(&out, static_cast<int32_t>(text.size()));
  UErrorCode status = U_ZERO_ERROR;
  // "" is the root locale: the same mapping on every machine, whatever its language settings.
  mapping("", 0, icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), sink, nullptr, status);
  if (U_FAILURE(status)) return std::nullopt;
  return out;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  // ICU's macros index with int32_t: hand them a window of one code point at most (four
  // bytes) so that a text of any length is walked.
  std::size_t begin = 0;
  while (begin < text.size()) {
    int32_t i = 0;
    const auto window = static_cast<int32_t>(std::min<std::size_t>(text.size() - begin, 4));
    UChar32 c;
    U8_NEXT(s + begin, i, window, c);
    if (!is_white_space(c)) break;
    begin += static_cast<std::size_t>(i);
  }
  std::size_t end = text.size();
  while (end > begin) {
    const auto window = static_cast<int32_t>(std::min<std::size_t>(end - begin, 4));
    const uint8_t* base = s + end - static_cast<std::size_t>(window);
    int32_t i = window;
    UChar32 c;
    U8_PREV(base, 0, i, c);
    if (!is_white_space(c)) break;
    end -= static_cast<std::size_t>(window - i);
  }
  return text.substr(begin, end - begin);
}

std::optional<std::string> to_upper_case(std::string_view text) {
  return map_case(text, &icu::CaseMap::utf8ToUpper);
}

std::optional<std::string> to_lower_case(std::string_view text) {
  return map_case(text, &icu::CaseMap::utf8ToLower);
}

}  // namespace brovik
