#pragma once
// Texts across the ATOL library's boundary are wchar_t: UTF-32 on Linux (UTF-16 where the
// vendor's library is the Windows one). Nothing is ever truncated or repaired: a text that is
// not well-formed on either side does not cross.
#include <optional>
#include <string>
#include <string_view>

namespace brovik::fiscal {

// UTF-8 to wide units, no NUL inside; none for bytes that are not UTF-8 or hold a NUL.
std::optional<std::wstring> widen(std::string_view utf8);
// Wide units to UTF-8; none for a surrogate, a value past U+10FFFF or a NUL inside.
std::optional<std::string> narrow(std::wstring_view wide);

}  // namespace brovik::fiscal
