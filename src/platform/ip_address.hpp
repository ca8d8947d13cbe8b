#pragma once
// A numeric IPv4 or IPv6 address, as the name resolver gives it and a connection pin takes it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brovik::platform {

struct IpAddress {
  enum class Family : std::uint8_t { V4, V6 };
  Family family = Family::V4;
  std::array<std::uint8_t, 16> bytes{};  // network order; an IPv4 address fills the first four

  static IpAddress v4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    return {Family::V4, {a, b, c, d}};
  }
  // The usual dotted or colon text (no zone, no brackets); none for anything else.
  static std::optional<IpAddress> parse(std::string_view text);
  // The usual text: dotted quad, or the shortest IPv6 form.
  std::string text() const;
  bool is_loopback() const;

  friend bool operator==(const IpAddress&, const IpAddress&) = default;
};

}  // namespace brovik::platform
