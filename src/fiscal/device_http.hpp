#pragma once
// The plain-HTTP client of the registers reached over the network (the VikiDriver service on
// this computer, the Evotor register on the local network): no proxy, no redirects, a
// connect time-out of 3 s and 25 s for a whole request, replies capped at 131,072 bytes. One
// client per driver call. Every failure is the device text; the transport's own error and the
// status code are dropped.
#include <chrono>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "platform/http_client.hpp"

namespace brovik::fiscal {

Result<platform::HttpClient, std::string> build_device_client();

// The body of a 2xx reply within the cap, or the device text.
Result<std::string, std::string> read_device_reply(
    Result<platform::HttpResponse, platform::HttpFailure> outcome);

// A request's limit and what became of it, for a caller that keeps a budget and a journal.
struct Delivery {
  std::optional<std::chrono::milliseconds> timeout;  // shorter than the client's own
  // The connection was refused or unreachable: no byte of the request left this computer,
  // so the register did nothing. A time-out, or a failure once connected, proves nothing.
  bool never_sent = false;
  // A complete answer came back, whatever its status: the peer has finished with the request.
  bool answered = false;
};

// Sends `request` (within the delivery's time-out, when given) and reads the reply as
// `read_device_reply` does; notes in the delivery a request that never left, or one answered.
Result<std::string, std::string> exchange_with_device(platform::HttpClient& client, platform::HttpRequest request,
                                                      Delivery* delivery);

}  // namespace brovik::fiscal
