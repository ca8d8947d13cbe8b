#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <string.h>

#include <algorithm>
#include <utility>

#include "platform/curl_setup.hpp"
#include "platform/http_client.hpp"

namespace brovik::platform {
namespace {

// A curl_slist and its strings; with `wipe`, the strings are zeroed before they are freed.
class StringList {
 public:
  explicit StringList(bool wipe) : wipe_(wipe) {}
  StringList(const StringList&) = delete;
  StringList& operator=(const StringList&) = delete;
  ~StringList() {
    if (wipe_) {
      for (curl_slist* p = list_; p != nullptr; p = p->next) explicit_bzero(p->data, strlen(p->data));
    }
    curl_slist_free_all(list_);
  }
  bool add(const char* text) {
    curl_slist* grown = curl_slist_append(list_, text);
    if (grown == nullptr) return false;
    list_ = grown;
    return true;
  }
  curl_slist* get() const { return list_; }

 private:
  curl_slist* list_ = nullptr;
  bool wipe_;
};

struct Transfer {
  std::string body;
  std::size_t cap = 0;
  bool over_cap = false;
};

// Grows the body without leaving a copy of it in released memory: it may carry tokens.
void append_wiping(std::string& body, const char* data, std::size_t n) {
  if (body.size() + n > body.capacity()) {
    std::string grown;
    grown.reserve(std::max(body.size() + n, 2 * body.capacity()));
    grown.assign(body);
    Secret::wipe(body);
    body.swap(grown);
  }
  body.append(data, n);
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  if (n > t->cap - t->body.size()) {
    t->over_cap = true;
    return 0;  // ends the transfer with a write error
  }
  append_wiping(t->body, data, n);
  return n;
}

// OpenSSL deciphers a record in place in its read buffer, and libcurl has it free that buffer
// each time it is emptied: without the cleansing, the plaintext of every answer (the tokens of
// a sign-in or a renewal among them) would stay in freed memory. What is sent needs nothing:
// a record is enciphered in place in the write buffer before that buffer is freed.
CURLcode prepare_tls(CURL*, void* ssl_ctx, void* extra_ca) {
  auto* ctx = static_cast<SSL_CTX*>(ssl_ctx);
  SSL_CTX_set_options(ctx, SSL_OP_CLEANSE_PLAINTEXT);
  if (extra_ca == nullptr) return CURLE_OK;
  const auto* file = static_cast<const std::filesystem::path*>(extra_ca);
  return X509_STORE_load_file(SSL_CTX_get_cert_store(ctx), file->c_str()) == 1 ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

HttpFailureKind classify(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
      return HttpFailureKind::Connect;
    case CURLE_OPERATION_TIMEDOUT:
      return HttpFailureKind::Timeout;
    case CURLE_FILESIZE_EXCEEDED:
      return HttpFailureKind::OverCap;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_USE_SSL_FAILED:
      return HttpFailureKind::Tls;
    default:
      return HttpFailureKind::Transport;
  }
}

std::optional<std::string> header(CURL* curl, const char* name) {
  curl_header* h = nullptr;
  if (curl_easy_header(curl, name, 0, CURLH_HEADER, -1, &h) != CURLHE_OK || h == nullptr) return std::nullopt;
  return std::string(h->value);
}

// A pin's names go into libcurl's "HOST:PORT:ADDR,ADDR" text: refuse what would change its
// meaning there.
bool pin_is_plain(const ResolvePin& pin) {
  const auto plain = [](std::string_view s, std::string_view forbidden) {
    return !s.empty() && s.find_first_of(forbidden) == std::string_view::npos;
  };
  if (!plain(pin.host, ":,[] \t\r\n") || pin.addresses.empty()) return false;
  return std::all_of(pin.addresses.begin(), pin.addresses.end(),
                     [&](const std::string& a) { return plain(a, ",[] \t\r\n"); });
}

// The name and port that libcurl resolves: the connection's, which a connect port moves.
std::string pin_key(const ResolvePin& pin) {
  return pin.host + ":" + std::to_string(pin.connect_port.value_or(pin.port));
}

std::string pin_entry(const ResolvePin& pin) {
  std::string entry = pin_key(pin) + ":";
  for (std::size_t i = 0; i < pin.addresses.size(); ++i) {
    const std::string& a = pin.addresses[i];
    if (i > 0) entry += ",";
    entry += a.find(':') != std::string::npos ? "[" + a + "]" : a;  // IPv6 in brackets
  }
  return entry;
}

}  // namespace

Result<HttpClient, HttpFailure> HttpClient::build(HttpClientConfig config) {
  if (!set_up_curl()) return fail(HttpFailure{HttpFailureKind::Transport, CURLE_FAILED_INIT});
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return fail(HttpFailure{HttpFailureKind::Transport, CURLE_FAILED_INIT});
  return HttpClient(curl, std::move(config));
}

HttpClient::HttpClient(HttpClient&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      config_(std::move(other.config_)),
      pinned_(std::move(other.pinned_)) {}

HttpClient& HttpClient::operator=(HttpClient&& other) noexcept {
  if (this != &other) {
    if (handle_ != nullptr) curl_easy_cleanup(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
    config_ = std::move(other.config_);
    pinned_ = std::move(other.pinned_);
  }
  return *this;
}

HttpClient::~HttpClient() {
  if (handle_ != nullptr) curl_easy_cleanup(handle_);
}

Result<HttpResponse, HttpFailure> HttpClient::send(HttpRequest request) {
  CURL* curl = handle_;
  const auto refused = [](CURLcode code) { return fail(HttpFailure{classify(code), code}); };
  if (curl == nullptr) return refused(CURLE_FAILED_INIT);
  // Every request starts from the same settings; the handle keeps its connections.
  curl_easy_reset(curl);

  CURLcode rc = CURLE_OK;
  const auto set = [&](CURLoption option, auto value) {
    if (rc == CURLE_OK) rc = curl_easy_setopt(curl, option, value);
  };
  set(CURLOPT_URL, request.url.c_str());
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_FOLLOWLOCATION, 0L);
  set(CURLOPT_PROTOCOLS_STR, config_.protocols.c_str());
  set(CURLOPT_REDIR_PROTOCOLS_STR, config_.protocols.c_str());
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  // A request's own limit only ever shortens the client's; 1 ms at least, as 0 means none.
  const auto limit = [&](std::chrono::milliseconds own) {
    const auto ms = request.timeout ? std::min(own, *request.timeout) : own;
    return static_cast<long>(std::max<std::chrono::milliseconds::rep>(ms.count(), 1));
  };
  set(CURLOPT_TIMEOUT_MS, limit(config_.total_timeout));
  set(CURLOPT_CONNECTTIMEOUT_MS, limit(config_.connect_timeout));
  // A declared length over the cap is refused before any of the body is read.
  set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(config_.body_cap));
  if (config_.proxy == ProxyPolicy::None) {
    set(CURLOPT_PROXY, "");  // an empty proxy overrides the environment's
    set(CURLOPT_NOPROXY, "*");
  }
  if (config_.fresh_connections) {
    set(CURLOPT_FRESH_CONNECT, 1L);
    set(CURLOPT_FORBID_REUSE, 1L);
  }
  set(CURLOPT_SSL_CTX_FUNCTION, &prepare_tls);
  if (config_.extra_ca_file) {
    set(CURLOPT_CA_CACHE_TIMEOUT, 0L);  // the store is changed per connection: never share it
    set(CURLOPT_SSL_CTX_DATA, static_cast<void*>(&*config_.extra_ca_file));
  }

  Transfer transfer;
  transfer.cap = config_.body_cap;
  set(CURLOPT_WRITEFUNCTION, &on_body);
  set(CURLOPT_WRITEDATA, static_cast<void*>(&transfer));

  StringList headers(true);
  bool listed = headers.add("Expect:");  // no wait for a 100-continue that may never come
  for (const HttpHeader& h : request.headers) {
    std::string line;
    line.reserve(h.name.size() + 2 + h.value.size());
    line.append(h.name).append(": ").append(h.value.view());
    listed = listed && headers.add(line.c_str());
    Secret::wipe(line);
  }
  if (!listed) return refused(CURLE_OUT_OF_MEMORY);
  set(CURLOPT_HTTPHEADER, headers.get());

  if (request.method == HttpMethod::Post) {
    // A POST changes something (a sign-in, a renewal, an order), and on a reused connection
    // that dies before the answer libcurl would send it once more by itself: a new connection
    // makes every POST one attempt with its own outcome. Reads go on reusing connections.
    set(CURLOPT_FRESH_CONNECT, 1L);
    set(CURLOPT_POST, 1L);
    // Not copied when set; libcurl copies it as it sends, into buffers it frees wiped
    // (curl_setup.hpp).
    set(CURLOPT_POSTFIELDS, request.body.view().data());
    set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  } else {
    set(CURLOPT_HTTPGET, 1L);
  }

  // Pins of earlier requests stay in the handle's name cache until removed.
  StringList resolve(false);
  StringList connect_to(false);
  for (const std::string& key : pinned_) listed = listed && resolve.add(("-" + key).c_str());
  if (request.pin) {
    if (!pin_is_plain(*request.pin)) return refused(CURLE_BAD_FUNCTION_ARGUMENT);
    listed = listed && resolve.add(pin_entry(*request.pin).c_str());
    if (request.pin->connect_port) {
      // "HOST:PORT::CONNECT_PORT": the same name, another port; the name then goes through
      // the pin above.
      const std::string entry = request.pin->host + ":" + std::to_string(request.pin->port) +
                                "::" + std::to_string(*request.pin->connect_port);
      listed = listed && connect_to.add(entry.c_str());
    }
    // A connection made earlier to the same name may lead elsewhere: make a new one.
    set(CURLOPT_FRESH_CONNECT, 1L);
    set(CURLOPT_FORBID_REUSE, 1L);
  }
  if (!listed) return refused(CURLE_OUT_OF_MEMORY);
  pinned_.clear();
  if (request.pin) pinned_.push_back(pin_key(*request.pin));
  set(CURLOPT_RESOLVE, resolve.get());
  set(CURLOPT_CONNECT_TO, connect_to.get());
  if (rc != CURLE_OK) return refused(rc);

  rc = curl_easy_perform(curl);
  request.body = Secret();
  if (transfer.over_cap || rc != CURLE_OK) {
    Secret::wipe(transfer.body);  // a partial body may hold a token as well
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    const HttpFailureKind kind = transfer.over_cap ? HttpFailureKind::OverCap : classify(rc);
    return fail(HttpFailure{kind, rc, status});
  }

  HttpResponse response;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
  response.location = header(curl, "Location");
  response.content_type = header(curl, "Content-Type");
  response.body = std::move(transfer.body);
  return response;
}

}  // namespace brovik::platform
