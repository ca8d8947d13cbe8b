#pragma once
// The download of one product photo: the address checked, the host resolved and every
// address it resolves to checked, the connection pinned to exactly those addresses, with
// short time-outs, no proxy, no redirect and a size cap; then the image decoded and fitted.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "media/photo_image.hpp"
#include "platform/ip_address.hpp"

namespace brovik::media {

// How a download finds the addresses of a host: the system's resolver in the workstation, a
// table in the tests, so that no test ever asks about a real name.
using HostResolver =
    std::function<Result<std::vector<platform::IpAddress>, int>(const std::string& host, std::uint16_t port)>;
HostResolver system_resolver();

// Blocks for up to the photo client's time-outs; run it on the photo worker's thread only.
Result<PhotoImage, std::string> download_photo(std::string_view url, const HostResolver& resolve);

}  // namespace brovik::media
