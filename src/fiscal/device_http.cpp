#include "fiscal/device_http.hpp"

#include "model/texts.hpp"
#include "platform/http_configs.hpp"

namespace brovik::fiscal {

Result<platform::HttpClient, std::string> build_device_client() {
  auto client = platform::HttpClient::build(platform::device_http_config());
  if (!client) return fail(std::string(text::register_no_valid_answer));
  return std::move(*client);
}

Result<std::string, std::string> read_device_reply(Result<platform::HttpResponse, platform::HttpFailure> outcome) {
  // The client refuses a body over the cap while reading it, declared or not.
  if (!outcome || outcome->status < 200 || outcome->status > 299) return fail(std::string(text::register_no_valid_answer));
  return std::move(outcome->body);
}

Result<std::string, std::string> exchange_with_device(platform::HttpClient& client, platform::HttpRequest request,
                                                      Delivery* delivery) {
  if (delivery != nullptr) request.timeout = delivery->timeout;
  auto outcome = client.send(std::move(request));
  if (delivery != nullptr) {
    delivery->never_sent = !outcome && outcome.error().kind == platform::HttpFailureKind::Connect &&
                           outcome.error().answered_status == 0;
    delivery->answered = outcome.has_value();  // an answer cut off or past the cap is not one
  }
  return read_device_reply(std::move(outcome));
}

}  // namespace brovik::fiscal
