#pragma once
// The system's name resolver.
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "platform/ip_address.hpp"

namespace brovik::platform {

// Every address the system's resolver gives for connecting to `host`:`port` over TCP, in its
// order, each once; or the resolver's error code (EAI_...) when it gives none. Blocks for as
// long as the resolver takes.
Result<std::vector<IpAddress>, int> resolve_host(const std::string& host, std::uint16_t port);

}  // namespace brovik::platform
