#pragma once
// The texts the shared looks draw with: money's sign and the mark of a missing value. Keep them
// byte for byte, "ё" included.
#include <string_view>

namespace brovik::text {

// What stands in a cell without a value
inline constexpr std::string_view no_value = "—";

// After an amount in roubles
inline constexpr std::string_view rubles_suffix = " руб.";

}  // namespace brovik::text
