#pragma once
// The wall clock in whole Unix seconds.
#include <cstdint>

namespace brovik::platform {

// Seconds since 1970-01-01 UTC; the largest unsigned value when the clock reads a time
// before 1970, so that every "not yet expired" test on it fails.
std::uint64_t unix_now_secs();

}  // namespace brovik::platform
