#pragma once
// The SHA-256 digest, for the keys and fingerprints the program derives from its own texts.
#include <string>
#include <string_view>

namespace brovik::platform {

// The digest of `bytes` as 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view bytes);

}  // namespace brovik::platform
