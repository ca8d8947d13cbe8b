#pragma once
// The workstation's client of the Brovik web service: one HTTP client with the service's
// settings (30 s in all, 10 s to connect, redirects never followed, https only, the body
// capped at 8 MiB while it is read), the default server address, and the one capped read
// through which every answer's body passes.
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "base/secret.hpp"
#include "base/sign_in_error.hpp"
#include "platform/http_client.hpp"

namespace brovik::api {

// The service's main address as built in, an https origin without a path. Tests and the
// demo replace it through BROVIK_TEST_SERVICE (platform/test_seams.hpp).
std::string_view built_in_server_address();

struct ApiClient {
  platform::HttpClient http;
  std::string default_address;  // the origin the sign-in paths are appended to, no "/" at the end
};

// "Не удалось создать подключение Brovik." when the platform cannot build it.
Result<ApiClient, SignInError> build_api_client();

// An answer that came: its status, and its body or why the body could not be read whole.
struct ServiceReply {
  long status = 0;
  Secret body;                              // may carry tokens
  std::optional<SignInError> body_failure;  // too large, or broken off while read
  bool ok() const { return status >= 200 && status <= 299; }
};

// The body of an answer, or "Не удалось получить ответ Brovik." for a body that broke off and
// "Ответ Brovik превышает допустимый размер." for one over 8,388,608 bytes.
Result<Secret, SignInError> read_response_capped(ServiceReply reply);

// A request that got no answer at all (not connected, timed out, TLS refused) fails with
// the transport's failure; the caller says which sentence that is. JSON bodies go with
// "Content-Type: application/json"; every request asks for "Accept: application/json". With
// an access token the request carries "Authorization: JWT <token>".
// A POST of a JSON body, for `send_service_request` or `map_operation_status`.
platform::HttpRequest json_post(std::string url, Secret body);
Result<ServiceReply, platform::HttpFailure> send_service_request(ApiClient& client, platform::HttpRequest request,
                                                                 const Secret* access_token = nullptr);
Result<ServiceReply, platform::HttpFailure> post_json(ApiClient& client, std::string url, Secret body,
                                                      const Secret* access_token = nullptr);
Result<ServiceReply, platform::HttpFailure> get_json(ApiClient& client, std::string url,
                                                     const Secret* access_token = nullptr);

// A JSON object of one text member, written as a secret: {"refreshToken":"..."}.
Secret one_text_body(std::string_view key, std::string_view value);
// {"k1":"v1","k2":"v2"}
Secret two_text_body(std::string_view key1, std::string_view value1, std::string_view key2, std::string_view value2);

}  // namespace brovik::api
