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

std::span<char> Secret::edit_buffer(std::size_t capacity) {
  if (capacity == 0) return {};
  if (s_.size() >= capacity) {  // longer than the field takes: cut, and zero what is cut
    wipe_bytes(s_.data() + capacity - 1, s_.size() - (capacity - 1));
    s_.resize(capacity - 1);
  }
  if (s_.capacity() < capacity) {
    std::string grown;
    grown.reserve(capacity);
    grown.assign(s_);
    wipe(s_);
    s_ = std::move(grown);
  }
  s_.resize(capacity, '\0');  // within the reserved buffer: nothing moves
  return {s_.data(), capacity};
}

void Secret::edited() {
  const std::size_t before = s_.size();
  const std::size_t length = std::strlen(s_.c_str());
  s_.resize(length);
  wipe_bytes(s_.data() + length, before - length);
}

bool Secret::zeroed() const {
  const char* data = s_.data();
  for (std::size_t i = 0; i <= s_.capacity(); ++i)
    if (data[i] != '\0') return false;
  return true;
}

}  // namespace brovik
