#include <sys/random.h>

#include <cerrno>

#include "platform/random.hpp"

namespace brovik::platform {

bool random_bytes(std::span<std::uint8_t> out) {
  std::size_t filled = 0;
  while (filled < out.size()) {
    // A large request may come back short, and a wait for the pool may be interrupted.
    const ssize_t n = getrandom(out.data() + filled, out.size() - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return false;
    filled += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace brovik::platform
