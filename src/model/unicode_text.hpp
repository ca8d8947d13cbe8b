#pragma once
// White space and case by the Unicode rules (through ICU), so that a text typed on a Russian
// keyboard trims and compares the way the cashier expects: U+00A0 and U+3000 are white space,
// "ё" upper-cases to "Ё", "ß" to "SS". Bytes that are not valid UTF-8 are never white space
// and pass through the case mappings unchanged.
#include <optional>
#include <string>
#include <string_view>

namespace brovik {

// The text without the characters of the White_Space property at either end.
std::string_view trim_white_space(std::string_view text);

// Full case mappings of the root locale (no language-specific rules). Nothing only when ICU
// cannot map the text at all: more than 2 GiB of it, or memory exhausted.
std::optional<std::string> to_upper_case(std::string_view text);
std::optional<std::string> to_lower_case(std::string_view text);

}  // namespace brovik
