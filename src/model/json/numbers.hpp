#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace brovik::json {

// Room for the longest integer or floating-point form the writers produce.
inline constexpr std::size_t kNumberRoom = 32;

// Writes the shortest decimal that reads back as the same value, in the fixed or
// exponent layout the JSON forms use ("1.0", "1e-6", "1e+16"). Returns the length;
// a value that is not finite has no form here (the writers write null).
std::size_t format_double(double value, char* out);
std::size_t format_u64(std::uint64_t value, char* out);
std::size_t format_i64(std::int64_t value, char* out);

// Reads the text of a JSON number that is a float by the grammar. Values too small to
// represent read as the nearest value (zero or a subnormal); too large has no value.
std::optional<double> parse_double(std::string_view text);

}  // namespace brovik::json
