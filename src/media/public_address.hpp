#pragma once
// Whether a photo download may connect to an address: only to the public internet, never to
// this machine, a private or shared network, a documentation or benchmark range, multicast, or
// any other special-purpose block that is not globally reachable.
#include <optional>
#include <vector>

#include "platform/ip_address.hpp"

namespace brovik::media {

bool is_public_ip(const platform::IpAddress& address);

// The first 16 of a host's resolved addresses, when there is one and every one of them is
// public; none otherwise. A connection may go to any of them, so one private answer refuses
// the whole name.
std::optional<std::vector<platform::IpAddress>> connectable_addresses(std::vector<platform::IpAddress> resolved);

}  // namespace brovik::media
