#pragma once
// Limits shared by the records and the store.
#include <cstdint>

namespace brovik {

// Identifiers are unsigned 64-bit in JSON, but only 1 to INT64_MAX are accepted: the store
// binds them as signed 64-bit integers.
inline constexpr std::uint64_t kMaxId = 9'223'372'036'854'775'807ULL;
inline constexpr bool valid_id(std::uint64_t id) { return id >= 1 && id <= kMaxId; }

inline constexpr std::int64_t kMaxMoneyMinor = 100'000'000'000;  // one billion roubles

}  // namespace brovik
