#include "media/public_address.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

namespace brovik::media {
namespace {

using platform::IpAddress;

struct V4Range {
  std::uint32_t base;
  int bits;
};

constexpr std::uint32_t v4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  return std::uint32_t{a} << 24 | std::uint32_t{b} << 16 | std::uint32_t{c} << 8 | d;
}

constexpr std::array<V4Range, 12> kNotPublicV4{{
    {v4(0, 0, 0, 0), 8},        // "this" network
    {v4(10, 0, 0, 0), 8},       // private
    {v4(100, 64, 0, 0), 10},    // carrier-grade NAT
    {v4(127, 0, 0, 0), 8},      // loopback
    {v4(169, 254, 0, 0), 16},   // link-local
    {v4(172, 16, 0, 0), 12},    // private
    {v4(192, 0, 0, 0), 16},     // every 192.0.x.x: IETF assignments and documentation
    {v4(192, 168, 0, 0), 16},   // private
    {v4(198, 18, 0, 0), 15},    // benchmarking
    {v4(198, 51, 100, 0), 24},  // documentation
    {v4(203, 0, 113, 0), 24},   // documentation
    {v4(224, 0, 0, 0), 3},      // multicast, reserved, broadcast: 224.0.0.0 and above
}};

bool public_v4(std::uint32_t a) {
  for (const V4Range& r : kNotPublicV4) {
    const std::uint32_t mask = ~std::uint32_t{0} << (32 - r.bits);
    if ((a & mask) == r.base) return false;
  }
  return true;
}

std::uint32_t read_v4(const std::uint8_t* b) { return v4(b[0], b[1], b[2], b[3]); }

}  // namespace

bool is_public_ip(const IpAddress& address) {
  const auto& b = address.bytes;
  if (address.family == IpAddress::Family::V4) return public_v4(read_v4(b.data()));

  // ::ffff:a.b.c.d reaches a.b.c.d, so it is judged as that address.
  const bool mapped = std::all_of(b.begin(), b.begin() + 10, [](std::uint8_t x) { return x == 0; }) && b[10] == 0xff &&
                      b[11] == 0xff;
  if (mapped) return public_v4(read_v4(b.data() + 12));
  if ((b[0] & 0xe0) != 0x20) return false;  // global unicast is 2000::/3 only
  if (b[0] == 0x20 && b[1] == 0x01 && b[2] == 0x0d && b[3] == 0xb8) return false;  // 2001:db8::/32 documentation
  // 6to4 (2002::/16) and Teredo (2001::/32) carry an IPv4 address inside, which may well be a
  // private one that a relay or the local tunnel would then reach.
  if (b[0] == 0x20 && b[1] == 0x02) return false;
  if (b[0] == 0x20 && b[1] == 0x01 && b[2] == 0x00 && b[3] == 0x00) return false;
  return true;
}

std::optional<std::vector<IpAddress>> connectable_addresses(std::vector<IpAddress> resolved) {
  constexpr std::size_t kMaxAddresses = 16;
  if (resolved.size() > kMaxAddresses) resolved.resize(kMaxAddresses);
  if (resolved.empty() || !std::all_of(resolved.begin(), resolved.end(), is_public_ip)) return std::nullopt;
  return resolved;
}

}  // namespace brovik::media
