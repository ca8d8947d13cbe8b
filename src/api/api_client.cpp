#include "api/api_client.hpp"

#include "api/reply.hpp"
#include "api/texts.hpp"
#include "model/json/writer.hpp"
#include "model/secret_json.hpp"
#include "platform/http_configs.hpp"
#include "platform/test_seams.hpp"

namespace brovik::api {
namespace {

constexpr std::string_view kBuiltInAddress = BROVIK_SERVICE_ADDRESS;

}  // namespace

Result<ServiceReply, platform::HttpFailure> send_service_request(ApiClient& client, platform::HttpRequest request,
                                                                 const Secret* access_token) {
  request.headers.push_back({"Accept", Secret(std::string_view("application/json"))});
  if (access_token != nullptr) {
    std::string value = "JWT ";
    value.append(access_token->view());
    request.headers.push_back({"Authorization", Secret(std::move(value))});
  }
  auto sent = client.http.send(std::move(request));
  ServiceReply reply;
  if (!sent) {
    const platform::HttpFailure& failure = sent.error();
    // The answer had begun: its status stands, only its body is lost.
    if (failure.answered_status == 0) return fail(failure);
    reply.status = failure.answered_status;
    reply.body_failure = failure.kind == platform::HttpFailureKind::OverCap
                             ? reply_too_large()
                             : SignInError::message(text::reply_unreadable);
    return reply;
  }
  reply.status = sent->status;
  reply.body = Secret(std::move(sent->body));
  return reply;
}

namespace {

template <class... Pairs>
Secret text_object(Pairs... pairs) {
  std::string text;
  text.reserve(128);
  json::WipingSink sink{text};
  json::JsonWriter<json::WipingSink> w(sink);
  w.raw("{");
  bool first = true;
  const auto member = [&](std::pair<std::string_view, std::string_view> kv) {
    if (!first) w.raw(",");
    first = false;
    w.string(kv.first);
    w.raw(":");
    w.string(kv.second);
  };
  (member(pairs), ...);
  w.raw("}");
  return Secret(std::move(text));
}

}  // namespace

SignInError reply_too_large() { return SignInError::message(text::reply_too_large); }

std::string_view built_in_server_address() { return kBuiltInAddress; }

Result<ApiClient, SignInError> build_api_client() {
  platform::HttpClientConfig config = platform::service_http_config();
  std::string address(kBuiltInAddress);
  if (auto stand_in = platform::test_service_override()) {
    address = std::move(stand_in->origin);
    config.extra_ca_file = std::move(stand_in->extra_ca_file);
  }
  auto http = platform::HttpClient::build(std::move(config));
  if (!http) return fail(SignInError::message(text::client_not_built));
  return ApiClient{std::move(http).value(), std::move(address)};
}

Result<Secret, SignInError> read_response_capped(ServiceReply reply) {
  if (reply.body_failure) return fail(std::move(*reply.body_failure));
  // The client stops reading at the cap; this holds whatever client read the body.
  if (reply.body.size() > kMaxResponseBytes) return fail(reply_too_large());
  return std::move(reply.body);
}

platform::HttpRequest json_post(std::string url, Secret body) {
  platform::HttpRequest request;
  request.method = platform::HttpMethod::Post;
  request.url = std::move(url);
  request.headers.push_back({"Content-Type", Secret(std::string_view("application/json"))});
  request.body = std::move(body);
  return request;
}

Result<ServiceReply, platform::HttpFailure> post_json(ApiClient& client, std::string url, Secret body,
                                                      const Secret* access_token) {
  return send_service_request(client, json_post(std::move(url), std::move(body)), access_token);
}

Result<ServiceReply, platform::HttpFailure> get_json(ApiClient& client, std::string url,
                                                     const Secret* access_token) {
  platform::HttpRequest request;
  request.url = std::move(url);
  return send_service_request(client, std::move(request), access_token);
}

Secret one_text_body(std::string_view key, std::string_view value) { return text_object(std::pair{key, value}); }

Secret two_text_body(std::string_view key1, std::string_view value1, std::string_view key2, std::string_view value2) {
  return text_object(std::pair{key1, value1}, std::pair{key2, value2});
}

}  // namespace brovik::api
