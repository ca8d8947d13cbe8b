/*
 * Reads the realtime clock with clock_gettime, and gives a failed read the same largest value as a
 * pre-1970 time.
 */
#include <time.h>

#include <limits>

#include "platform/clock.hpp"

namespace brovik::platform {

std::uint64_t unix_now_secs() {
  timespec now{};
  if (clock_gettime(CLOCK_REALTIME, &now) != 0 || now.tv_sec < 0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(now.tv_sec);
}

}  // namespace brovik::platform
