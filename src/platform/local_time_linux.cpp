#include <ctime>

#include "platform/local_time.hpp"

namespace brovik::platform {

std::optional<LocalTime> local_time(std::int64_t unix_seconds) {
  static_assert(sizeof(std::time_t) == sizeof(std::int64_t), "stored times are 64-bit seconds");
  const std::time_t instant = unix_seconds;
  // TZ or /etc/localtime is read again here; glibc guards both calls with its own lock.
  tzset();
  std::tm local{};
  if (localtime_r(&instant, &local) == nullptr) return std::nullopt;
  return LocalTime{local.tm_year + 1900L, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
}

}  // namespace brovik::platform
