#pragma once
// The plain-HTTP client of the registers reached over the network (the VikiDriver service on
// this computer, the Evotor register on the local network): no proxy, no redirects, a
// connect time-out of 3 s and 25 s for a whole request, replies capped at 131,072 bytes. One
// client per driver call. Every failure is the device text; the transport's own error and the
// status code are dropped.
#include <string>

#include "base/result.hpp"
#include "platform/http_client.hpp"

namespace brovik::fiscal {

Result<platform::HttpClient, std::string> build_device_client();

// The body of a 2xx reply within the cap, or the device text.
Result<std::string, std::string> read_device_reply(
    Result<platform::HttpResponse, platform::HttpFailure> outcome);

}  // namespace brovik::fiscal
