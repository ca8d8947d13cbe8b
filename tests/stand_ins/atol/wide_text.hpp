#pragma once
// Texts cross the library's boundary as wchar_t (UTF-32 here); the state and the log keep
// them as UTF-8.
#include <optional>
#include <string>
#include <string_view>

namespace atol_stand_in {

// Nothing when the text holds a surrogate or a value past U+10FFFF.
std::optional<std::string> to_utf8(std::wstring_view text);

// For the log: every unit that is not a character becomes U+FFFD.
std::string to_utf8_lossy(std::wstring_view text);

// Nothing when the bytes are not well-formed UTF-8.
std::optional<std::wstring> from_utf8(std::string_view text);

}  // namespace atol_stand_in
