#include "model/code_points.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace brovik {

namespace {

// Walks the code points of `text`; `visit` returns false to stop. Returns false when the text
// is not well-formed UTF-8.
template <class Visit>
bool for_each_code_point(std::string_view text, Visit visit) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  if (text.size() != static_cast<std::size_t>(length)) return false;
  std::int32_t i = 0;
  while (i < length) {
    UChar32 c = 0;
    U8_NEXT(s, i, length, c);
    if (c < 0) return false;
    if (!visit(c)) break;
  }
  return true;
}

}  // namespace

bool has_control_character(std::string_view text) {
  bool found = false;
  const bool well_formed = for_each_code_point(text, [&](UChar32 c) {
    found = c <= 0x1F || (c >= 0x7F && c <= 0x9F);
    return !found;
  });
  return found || !well_formed;
}

bool is_blank(std::string_view text) {
  bool blank = true;
  const bool well_formed = for_each_code_point(text, [&](UChar32 c) {
    blank = u_isUWhiteSpace(c) != 0;
    return blank;
  });
  return blank && well_formed;
}

}  // namespace brovik
