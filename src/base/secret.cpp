#include "base/secret.hpp"

#include <cstring>

namespace brovik {

void wipe_bytes(void* data, std::size_t size) {
  std::memset(data, 0, size);
  // The empty statement claims to read the memory, so the zeros count as used and stay.
  __asm__ __volatile__("" : : "r"(data) : "memory");
}

void Secret::wipe(std::string& s) {
  // capacity() excludes the terminator's byte; clear that too.
  wipe_bytes(s.data(), s.capacity() + 1);
  s.clear();
}

bool Secret::zeroed() const {
  const char* data = s_.data();
  for (std::size_t i = 0; i <= s_.capacity(); ++i)
    if (data[i] != '\0') return false;
  return true;
}

}  // namespace brovik
