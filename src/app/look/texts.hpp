#pragma once
// The texts the shared looks draw with: money's sign, the mark of a missing value and the end of
// a cut line. Keep them
// byte for byte, "ё" included.
#include <string_view>

namespace brovik::text {

// What stands in a cell without a value
inline constexpr std::string_view no_value = "—";

// Ends a line cut where its room ends
inline constexpr std::string_view ellipsis = "…";

// After an amount in roubles
inline constexpr std::string_view rubles_suffix = " руб.";

}  // namespace brovik::text
