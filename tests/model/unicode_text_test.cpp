/*
 * Tests the Unicode helpers. trim_white_space removes leading and trailing characters with the
 * White_Space property, and the case mappers apply full mappings that are tied to no language.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "model/unicode_text.hpp"

namespace brovik {
namespace {

TEST(UnicodeText, TrimsWhiteSpaceByTheUnicodeProperty) {
  struct Case {
    std::string_view name, input, trimmed;
  };
  // U+0085 is white space only as a whole UTF-8 character. A lone 0x85 byte, or an incomplete
  // sequence, is not white space, so the trim stops there and the byte stays.
  constexpr Case kCases[] = {
      {"ascii spaces and controls", " \t\n a b \r\n", "a b"},
      {"no-break and ideographic spaces", "\u00A0\u2003x\u3000", "x"},
      {"next line is white space", "\u0085x\u0085", "x"},
      {"zero-width space is not", "\u200Bx", "\u200Bx"},
      {"inner space kept", "Анна  Ёлкина", "Анна  Ёлкина"},
      {"only white space", " \u00A0\u3000 ", ""},
      {"empty", "", ""},
      {"four-byte letter at the end", " \U0001F600 ", "\U0001F600"},
      {"bare byte 0x85 is no character", "\x85x\x85", "\x85x\x85"},
      {"broken sequence stops the trim", " \xD0 ", "\xD0"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(trim_white_space(c.input), c.trimmed);
  }
}

TEST(UnicodeText, MapsCaseByTheRulesOfNoParticularLanguage) {
  struct Case {
    std::string_view name, input, upper, lower;
  };
  constexpr Case kCases[] = {
      {"cyrillic with yo", "Ёлка ёж", "ЁЛКА ЁЖ", "ёлка ёж"},
      {"sharp s grows", "straße", "STRASSE", "straße"},
      {"final sigma", "ΣΑΣ", "ΣΑΣ", "σας"},
      {"dotted capital I is not Turkish", "İ", "İ", "i\u0307"},
      {"broken bytes pass through", "\xFFx\xD0", "\xFFX\xD0", "\xFFx\xD0"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(to_upper_case(c.input), std::string(c.upper));
    EXPECT_EQ(to_lower_case(c.input), std::string(c.lower));
  }
}

}  // namespace
}  // namespace brovik
