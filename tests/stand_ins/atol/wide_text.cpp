/*
 * Converts between wchar_t text, read as one code point per unit, and UTF-8. to_utf8 gives nothing
 * for any unit that is a surrogate or lies past U+10FFFF, while to_utf8_lossy writes U+FFFD in its
 * place. from_utf8 decodes strictly: it rejects bad lead bytes, bad or truncated continuations,
 * overlong forms, surrogates and values past U+10FFFF, so it never yields a unit that to_utf8
 * would refuse.
 */
#include "wide_text.hpp"

namespace atol_stand_in {

namespace {

// Surrogates (U+D800 to U+DFFF) are refused as well as values past U+10FFFF, so a negative
// wchar_t, which the cast turns into a very large char32_t, is refused too.
bool is_character(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

// Writes the shortest encoding; for example U+0416 is below 0x800, so it takes two bytes,
// 0xC0|0x10 = 0xD0 and 0x80|0x16 = 0x96.
void put_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

std::optional<std::string> to_utf8(std::wstring_view text) {
  std::string out;
  for (wchar_t unit : text) {
    auto c = static_cast<char32_t>(unit);
    if (!is_character(c)) return std::nullopt;
    put_utf8(out, c);
  }
  return out;
}

std::string to_utf8_lossy(std::wstring_view text) {
  std::string out;
  for (wchar_t unit : text) {
    auto c = static_cast<char32_t>(unit);
    put_utf8(out, is_character(c) ? c : U'\uFFFD');
  }
  return out;
}

std::optional<std::wstring> from_utf8(std::string_view text) {
  std::wstring out;
  std::size_t i = 0;
  while (i < text.size()) {
    auto lead = static_cast<unsigned char>(text[i]);
    // Lead bytes 0x80 to 0xC1 (continuations and the overlong C0 and C1) and 0xF5 and above get -1
    // and are refused.
    int extra = lead < 0x80 ? 0 : lead >= 0xC2 && lead < 0xE0 ? 1 : lead >= 0xE0 && lead < 0xF0 ? 2
              : lead >= 0xF0 && lead < 0xF5                   ? 3
                                                              : -1;
    if (extra < 0) return std::nullopt;
    // The mask keeps the lead's payload bits: 0x1F for two-byte forms, 0x0F for three-byte forms,
    // 0x07 for four-byte forms.
    char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      // A sequence cut short by the end of the text is refused rather than read past the end.
      if (i + static_cast<std::size_t>(k) >= text.size()) return std::nullopt;
      auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      c = (c << 6) | (next & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms; E0 80 80 decodes to 0, which is below 0x800, so it fails here.
    if (c < kSmallest[extra] || !is_character(c)) return std::nullopt;
    out.push_back(static_cast<wchar_t>(c));
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

}  // namespace atol_stand_in
