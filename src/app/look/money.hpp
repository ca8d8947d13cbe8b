#pragma once
// Kopecks as the screens write rubles: the whole rubles, a point and two kopeck digits, the
// sign apart (12345 reads "123.45", -5 "-0.05"). Written into the caller's buffer, so that a
// frame that draws an amount allocates nothing for it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brovik::app {

// Room for the longest amount, "-92233720368547758.08".
using RublesText = std::array<char, 24>;

// The amount written into `out`, valid while `out` is.
std::string_view rubles_text(RublesText& out, std::int64_t minor);

// The price as the screens write amounts (12345 reads "123.45"); "—" without
// a price.
std::string price_text(std::optional<std::int64_t> minor);

}  // namespace brovik::app
