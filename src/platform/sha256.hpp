#pragma once
// SHA-256 of a text, as 64 lower-case hexadecimal digits.
#include <string>
#include <string_view>

namespace brovik::platform {

std::string sha256_hex(std::string_view bytes);

}  // namespace brovik::platform
