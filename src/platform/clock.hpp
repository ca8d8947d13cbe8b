#pragma once
// The wall clock as Unix seconds, for the times a register's receipt is stamped with.
#include <cstdint>

namespace brovik::platform {

// Whole seconds since 1970-01-01 UTC; the largest unsigned 64-bit value when the clock reads
// a time before 1970, so that every range check on the result refuses it.
std::uint64_t unix_now_secs();

}  // namespace brovik::platform
