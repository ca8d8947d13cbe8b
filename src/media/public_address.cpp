#include "media/public_address.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

namespace brovik::media {
namespace {

using platform::IpAddress;

// A block of addresses: the first `bits` bits of `prefix` (network order; an IPv4 block fills
// the first four bytes).
struct Block {
  IpAddress::Family family;
  std::array<std::uint8_t, 16> prefix;
  int bits;
};

constexpr Block v4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d, int bits) {
  return {IpAddress::Family::V4, {a, b, c, d}, bits};
}

// The eight groups of an IPv6 prefix, as it is written.
constexpr Block v6(std::array<std::uint16_t, 8> groups, int bits) {
  Block block{IpAddress::Family::V6, {}, bits};
  for (std::size_t i = 0; i < groups.size(); ++i) {
    block.prefix[2 * i] = static_cast<std::uint8_t>(groups[i] >> 8);
    block.prefix[2 * i + 1] = static_cast<std::uint8_t>(groups[i] & 0xff);
  }
  return block;
}

// Every block that the IANA IPv4 and IPv6 Special-Purpose Address Registries
// (https://www.iana.org/assignments/iana-ipv4-special-registry/ and
// https://www.iana.org/assignments/iana-ipv6-special-registry/, RFC 6890 and its updates, as
// published in 2025) mark "Globally Reachable: False", or "N/A" for a deprecated or tunnelling
// block, and the few wider blocks this program refuses besides. A block that is refused is
// refused whole: the few assignments inside a refused block that the registries mark
// reachable (anycast relays, AS112, AMT, ORCHIDv2 identifiers) are services, never a host a
// photo comes from. ::ffff:0:0/96 is left out on purpose: an IPv4-mapped address reaches its
// IPv4 address and is judged as that address.
constexpr Block kNotPublic[] = {
    v4(0, 0, 0, 0, 8),          // "this network"; 0.0.0.0/32 "this host" inside it
    v4(10, 0, 0, 0, 8),         // private use
    v4(100, 64, 0, 0, 10),      // shared address space (carrier-grade NAT)
    v4(127, 0, 0, 0, 8),        // loopback
    v4(169, 254, 0, 0, 16),     // link local
    v4(172, 16, 0, 0, 12),      // private use
    v4(192, 0, 0, 0, 24),       // IETF protocol assignments: 192.0.0.0/29, .8, .170, .171 inside
    v4(192, 0, 2, 0, 24),       // documentation (TEST-NET-1)
    v4(192, 88, 99, 0, 24),     // deprecated 6to4 relay anycast (N/A); 192.88.99.2/32 inside
    v4(192, 168, 0, 0, 16),     // private use
    v4(198, 18, 0, 0, 15),      // benchmarking
    v4(198, 51, 100, 0, 24),    // documentation (TEST-NET-2)
    v4(203, 0, 113, 0, 24),     // documentation (TEST-NET-3)
    v4(240, 0, 0, 0, 4),        // reserved
    v4(255, 255, 255, 255, 32), // limited broadcast
    v4(192, 0, 0, 0, 16),       // this program's own: every 192.0.x.x
    v4(224, 0, 0, 0, 4),        // this program's own: multicast (a registry of its own)
    v6({0, 0, 0, 0, 0, 0, 0, 1}, 128),                // loopback
    v6({0, 0, 0, 0, 0, 0, 0, 0}, 128),                // unspecified
    v6({0x64, 0xff9b, 1, 0, 0, 0, 0, 0}, 48),         // local-use IPv4/IPv6 translation
    v6({0x100, 0, 0, 0, 0, 0, 0, 0}, 64),             // discard only
    v6({0x100, 0, 0, 1, 0, 0, 0, 0}, 64),             // dummy IPv6 prefix
    v6({0x2001, 0, 0, 0, 0, 0, 0, 0}, 23),            // IETF protocol assignments
    v6({0x2001, 0, 0, 0, 0, 0, 0, 0}, 32),            // Teredo (N/A), inside the one above
    v6({0x2001, 2, 0, 0, 0, 0, 0, 0}, 48),            // benchmarking, inside it too
    v6({0x2001, 0x10, 0, 0, 0, 0, 0, 0}, 28),         // deprecated ORCHID (N/A), inside it too
    v6({0x2001, 0xdb8, 0, 0, 0, 0, 0, 0}, 32),        // documentation
    v6({0x2002, 0, 0, 0, 0, 0, 0, 0}, 16),            // 6to4 (N/A)
    v6({0x3fff, 0, 0, 0, 0, 0, 0, 0}, 20),            // documentation
    v6({0x5f00, 0, 0, 0, 0, 0, 0, 0}, 16),            // segment routing (SRv6) SIDs
    v6({0xfc00, 0, 0, 0, 0, 0, 0, 0}, 7),             // unique local
    v6({0xfe80, 0, 0, 0, 0, 0, 0, 0}, 10),            // link-local unicast
};

bool in_block(IpAddress::Family family, const std::uint8_t* bytes, const Block& block) {
  if (family != block.family) return false;
  const int whole = block.bits / 8;
  if (!std::equal(bytes, bytes + whole, block.prefix.begin())) return false;
  const int rest = block.bits % 8;
  if (rest == 0) return true;
  const auto mask = static_cast<std::uint8_t>(0xff << (8 - rest));
  return (bytes[whole] & mask) == (block.prefix[static_cast<std::size_t>(whole)] & mask);
}

bool in_no_block(IpAddress::Family family, const std::uint8_t* bytes) {
  return std::none_of(std::begin(kNotPublic), std::end(kNotPublic),
                      [&](const Block& block) { return in_block(family, bytes, block); });
}

}  // namespace

bool is_public_ip(const IpAddress& address) {
  const auto& b = address.bytes;
  if (address.family == IpAddress::Family::V4) return in_no_block(IpAddress::Family::V4, b.data());

  // ::ffff:a.b.c.d reaches a.b.c.d, so it is judged as that address.
  const bool mapped = std::all_of(b.begin(), b.begin() + 10, [](std::uint8_t x) { return x == 0; }) && b[10] == 0xff &&
                      b[11] == 0xff;
  if (mapped) return in_no_block(IpAddress::Family::V4, b.data() + 12);
  // Global unicast is 2000::/3 alone: every other IPv6 address (the IPv4-compatible and
  // translated forms, multicast, site-local among them) is not public, listed or not.
  if ((b[0] & 0xe0) != 0x20) return false;
  return in_no_block(IpAddress::Family::V6, b.data());
}

std::optional<std::vector<IpAddress>> connectable_addresses(std::vector<IpAddress> resolved) {
  constexpr std::size_t kMaxAddresses = 16;
  if (resolved.size() > kMaxAddresses) resolved.resize(kMaxAddresses);
  if (resolved.empty() || !std::all_of(resolved.begin(), resolved.end(), is_public_ip)) return std::nullopt;
  return resolved;
}

}  // namespace brovik::media
