#include <openssl/sha.h>

#include <array>
#include <cstdlib>

#include "platform/digest.hpp"
#include "platform/openssl_setup.hpp"

namespace brovik::platform {

std::string sha256_hex(std::string_view bytes) {
  set_up_openssl();
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  // SHA256 cannot fail on memory it is given; a null result would be a broken library.
  if (::SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest.data()) == nullptr)
    std::abort();
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(digest.size() * 2);
  for (const unsigned char b : digest) {
    hex.push_back(kHex[b >> 4]);
    hex.push_back(kHex[b & 15]);
  }
  return hex;
}

}  // namespace brovik::platform
