#pragma once
// The control-character check of the validators of customers, cart products and cashiers.
// It judges code points, not bytes, so Cyrillic letters (whose UTF-8 bytes run from 0x80 to
// 0xBF) are never taken for control characters.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brovik {

// True when the text holds a control character (U+0000 to U+001F or U+007F to U+009F), or
// is not well-formed UTF-8: such a text could not be told apart from one that has them.
bool has_control_character(std::string_view text);

// The code points of well-formed UTF-8; none for bytes that are not (overlong forms and
// surrogates included).
std::optional<std::u32string> decode_utf8(std::string_view text);

// Appends the UTF-8 form of a code point, which the caller has found to be one (at most
// U+10FFFF, not a surrogate).
void append_utf8(std::string& out, std::uint32_t code_point);

// True when every byte is an ASCII digit, the empty text included: serial numbers, fiscal
// signs and taxpayer numbers are texts of digits.
bool all_ascii_digits(std::string_view text);

}  // namespace brovik
