#pragma once
// A blocking HTTP client over libcurl, the one owner of every CURL* in the program: the web
// service client, the register drivers' client and the photo download each build one with
// their own settings (http_configs.hpp) and use it from one thread.
//
// What holds for every client: redirects are never followed (a redirect reaches the caller
// as its status with its Location, and the caller decides); the certificate and the host
// name are always verified; only the protocols of the settings are spoken; a body is cut off
// at the cap while it is read, whether or not the server declared its length; nothing is
// decompressed; a POST always goes on a new connection, so that the transport never sends it
// twice (a GET may reuse one). Request bodies and header values are secrets and are wiped
// once sent, and the response body grows without leaving copies behind, so a caller may move
// a body that carries tokens into a Secret. The copies libcurl makes of both are zeroed when
// it frees them (curl_setup.hpp), and OpenSSL cleanses what it deciphered.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "base/secret.hpp"

namespace brovik::platform {

enum class ProxyPolicy {
  FromEnvironment,  // the web service: the usual proxy variables apply
  None,             // registers and photos: proxies of any kind are ignored
};

struct HttpClientConfig {
  std::chrono::milliseconds total_timeout{};    // connect, send and receive together
  std::chrono::milliseconds connect_timeout{};
  std::size_t body_cap = 0;                     // the largest body accepted
  ProxyPolicy proxy = ProxyPolicy::FromEnvironment;
  std::string protocols = "https";              // libcurl's list: "https", "http" or "http,https"
  // Trusted besides the system's roots; for the tests' own certificate authority.
  std::optional<std::filesystem::path> extra_ca_file;
  // Every request on a connection of its own, closed after it. On a reused connection that
  // dies before the answer, libcurl sends the request again unasked; a peer that acted on the
  // first one (a register making a document) would then act twice.
  bool fresh_connections = false;
};

enum class HttpMethod { Get, Post };

struct HttpHeader {
  std::string name;
  Secret value;
};

// Connect `host`:`port` only to these addresses (numeric IPv4 or IPv6) for this request,
// while the certificate is still checked against `host`. With `connect_port`, the connection
// goes to that port of the addresses instead (a test's stand-in); the request still names
// `host`:`port`.
struct ResolvePin {
  std::string host;
  std::uint16_t port = 443;
  std::vector<std::string> addresses;
  std::optional<std::uint16_t> connect_port = std::nullopt;
};

struct HttpRequest {
  HttpMethod method = HttpMethod::Get;
  std::string url;
  std::vector<HttpHeader> headers;
  Secret body;  // sent with Post
  std::optional<ResolvePin> pin;
  // A shorter limit than the client's own for this request alone (connect and total), for a
  // caller with a budget of its own.
  std::optional<std::chrono::milliseconds> timeout;
};

struct HttpResponse {
  long status = 0;
  std::optional<std::string> location;
  std::optional<std::string> content_type;
  std::string body;  // at most the cap
};

enum class HttpFailureKind {
  Connect,    // refused, unreachable, name not resolved (of the host or of the proxy)
  Timeout,    // the connect or the total time-out passed
  Tls,        // handshake failed, certificate not trusted or not for this host
  OverCap,    // the body is, or declared itself, longer than the cap
  Transport,  // anything else: a protocol refused, a broken answer, a client not built
};

struct HttpFailure {
  HttpFailureKind kind = HttpFailureKind::Transport;
  int curl_code = 0;  // for a debugger; no user sees it
  // The status of an answer that had begun to arrive (its body then failed or passed the
  // cap); 0 when no answer came at all. Tells "not sent" from "answer unreadable".
  long answered_status = 0;
};

class HttpClient {
 public:
  static Result<HttpClient, HttpFailure> build(HttpClientConfig config);

  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;
  HttpClient(HttpClient&& other) noexcept;
  HttpClient& operator=(HttpClient&& other) noexcept;
  ~HttpClient();

  // Blocks for at most the total time-out. Any status is a response; only a transfer that
  // did not complete is a failure.
  Result<HttpResponse, HttpFailure> send(HttpRequest request);

 private:
  HttpClient(void* handle, HttpClientConfig config) : handle_(handle), config_(std::move(config)) {}

  void* handle_ = nullptr;  // CURL*, kept out of this header
  HttpClientConfig config_;
  std::vector<std::string> pinned_;  // "host:port" pins still in the handle's name cache
};

}  // namespace brovik::platform
