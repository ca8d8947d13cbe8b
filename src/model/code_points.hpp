#pragma once
// The control-character check of the validators of customers, cart products and cashiers.
// It judges code points, not bytes, so Cyrillic letters (whose UTF-8 bytes run from 0x80 to
// 0xBF) are never taken for control characters.
#include <string_view>

namespace brovik {

// True when the text holds a control character (U+0000 to U+001F or U+007F to U+009F), or
// is not well-formed UTF-8: such a text could not be told apart from one that has them.
bool has_control_character(std::string_view text);

// True when every byte is an ASCII digit, the empty text included: serial numbers, fiscal
// signs and taxpayer numbers are texts of digits.
bool all_ascii_digits(std::string_view text);

}  // namespace brovik
