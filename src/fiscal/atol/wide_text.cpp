/*
 * Converts texts between UTF-8 and the UTF-32 wchar_t units of the driver boundary, with each
 * direction refusing input that would not be well-formed on the other side.
 */
#include "fiscal/atol/wide_text.hpp"

#include <cstdint>

#include "model/code_points.hpp"

namespace brovik::fiscal {

static_assert(sizeof(wchar_t) == 4, "wide texts are UTF-32 here");

std::optional<std::wstring> widen(std::string_view utf8) {
  const auto code_points = decode_utf8(utf8);
  // A NUL inside would end the text early at the C boundary.
  if (!code_points || code_points->find(U'\0') != std::u32string::npos) return std::nullopt;
  return std::wstring(code_points->begin(), code_points->end());
}

std::optional<std::string> narrow(std::wstring_view wide) {
  std::string out;
  out.reserve(wide.size());
  for (const wchar_t unit : wide) {
    const auto cp = static_cast<std::uint32_t>(unit);
    if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return std::nullopt;
    append_utf8(out, cp);
  }
  return out;
}

}  // namespace brovik::fiscal
