#pragma once
// Checks on the characters of a text, by code point: the validators of customers, cart
// products and cashiers judge characters, not bytes, so Cyrillic letters (whose UTF-8
// bytes run from 0x80 to 0xBF) are never taken for control characters.
#include <string_view>

namespace brovik {

// True when the text holds a control character (U+0000 to U+001F or U+007F to U+009F), or
// is not well-formed UTF-8: such a text could not be told apart from one that has them.
bool has_control_character(std::string_view text);

// True when nothing but Unicode white space (the White_Space property) is left after
// trimming both ends, the empty text included. A text that is not well-formed UTF-8 is not
// blank.
bool is_blank(std::string_view text);

}  // namespace brovik
