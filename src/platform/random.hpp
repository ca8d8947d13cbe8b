#pragma once
// The system's cryptographic random source.
#include <cstdint>
#include <span>

namespace brovik::platform {

// Fills every byte of `out`; false when the source fails (nothing in `out` is then to be used).
[[nodiscard]] bool random_bytes(std::span<std::uint8_t> out);

}  // namespace brovik::platform
