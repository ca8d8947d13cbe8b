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

}  // namespace brovik::fiscal
