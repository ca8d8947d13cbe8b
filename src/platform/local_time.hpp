#pragma once
// The computer's wall clock calendar: what a stored instant reads as where the workstation is.
#include <cstdint>
#include <optional>

namespace brovik::platform {

struct LocalTime {
  std::int64_t year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
  int hour = 0;
  int minute = 0;
};

// Unix seconds in the computer's time zone. The zone is looked up again on every call, so a
// change of the zone shows without a restart. None when the system cannot convert the instant.
std::optional<LocalTime> local_time(std::int64_t unix_seconds);

}  // namespace brovik::platform
