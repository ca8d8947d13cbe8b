/*
 * Gives callers two ways to read an address through libcurl's CURLU handle. `parse_absolute_url`
 * sets a throwaway handle, reads each part back with default ports left out, lower-cases scheme
 * and host, and returns a plain `UrlParts`. `Url` keeps its own handle: `take` sets the text and
 * `normalise` rewrites host case, default port and bytes beyond ASCII in place, and every accessor
 * then asks the handle again on each call. `join` runs `take` on a copy, so the base is never
 * changed, and `set_query` resolves a query-only reference against the handle.
 */
#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <utility>

#include "platform/curl_setup.hpp"
#include "platform/url.hpp"

// A literal is put before a string by appending to it, never as `"x" + text`: GCC 12 inlines
// that operator in an optimised build and warns of an overlapping copy that cannot happen
// (-Wrestrict), a false alarm in the log of every release build.

namespace brovik::platform {
namespace {

// Lets a `unique_ptr` free the temporary handle on every early return of `parse_absolute_url`.
struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

// One part of the parsed URL, or none when the URL does not have it.
std::optional<std::string> parsed_part(CURLU* url, CURLUPart which) {
  char* text = nullptr;
  // With CURLU_NO_DEFAULT_PORT libcurl reports no port when the given one is its scheme's default.
  if (curl_url_get(url, which, &text, CURLU_NO_DEFAULT_PORT) != CURLUE_OK || text == nullptr) return std::nullopt;
  std::string copy(text);
  curl_free(text);
  return copy;
}

// Changes only ASCII letters; bytes of 0x80 and above pass through unchanged.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
  });
  return s;
}

CURLU* as_curlu(void* handle) { return static_cast<CURLU*>(handle); }

// Same as `parsed_part`, but with caller-chosen flags (0 by default), so a port equal to the
// default is still reported.
std::optional<std::string> part(void* handle, CURLUPart which, unsigned flags = 0) {
  char* text = nullptr;
  if (curl_url_get(as_curlu(handle), which, &text, flags) != CURLUE_OK || text == nullptr) return std::nullopt;
  std::string out(text);
  curl_free(text);
  return out;
}

bool is_ascii_upper(char c) { return c >= 'A' && c <= 'Z'; }

// Bytes beyond ASCII as %XX, everything else as it stands.
std::string encode_high_bytes(std::string_view text) {
  // Upper-case digits, so every escape this adds is written as "%C3", never "%c3".
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out.push_back(c);
    } else {
      out.push_back('%');
      // The high and low halves of the byte: 0xC3 gives "%C3", 0xBC gives "%BC".
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 15]);
    }
  }
  return out;
}

}  // namespace

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "https") return 443;
  if (scheme == "http") return 80;
  return std::nullopt;
}

std::string origin_of(const UrlParts& url) {
  std::string origin = url.scheme + "://" + url.host;
  if (url.port) origin.append(":").append(std::to_string(*url.port));
  return origin;
}

std::optional<UrlParts> parse_absolute_url(std::string_view text) {
  // A NUL would end the text early for libcurl.
  if (text.find('\0') != std::string_view::npos || !set_up_curl()) return std::nullopt;
  std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
  if (!url) return std::nullopt;
  // The view need not end in a NUL, and libcurl wants a C string.
  const std::string owned(text);
  // CURLU_NON_SUPPORT_SCHEME lets schemes libcurl cannot connect with parse as well.
  if (curl_url_set(url.get(), CURLUPART_URL, owned.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
    return std::nullopt;
  UrlParts parts;
  auto scheme = parsed_part(url.get(), CURLUPART_SCHEME);
  auto host = parsed_part(url.get(), CURLUPART_HOST);
  if (!scheme || !host || host->empty()) return std::nullopt;
  parts.scheme = lower(std::move(*scheme));
  parts.host = lower(std::move(*host));
  if (auto port = parsed_part(url.get(), CURLUPART_PORT)) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(port->data(), port->data() + port->size(), value);
    // Refuses a port with trailing or non-digit characters, or above 65535.
    if (ec != std::errc{} || end != port->data() + port->size() || value > 65535) return std::nullopt;
    // libcurl leaves out only the default of the schemes it speaks.
    if (default_port(parts.scheme) != value) parts.port = static_cast<std::uint16_t>(value);
  }
  parts.path = parsed_part(url.get(), CURLUPART_PATH).value_or("/");
  parts.user = parsed_part(url.get(), CURLUPART_USER);
  parts.password = parsed_part(url.get(), CURLUPART_PASSWORD);
  parts.query = parsed_part(url.get(), CURLUPART_QUERY);
  parts.fragment = parsed_part(url.get(), CURLUPART_FRAGMENT);
  // libcurl drops an empty fragment; a standard parser keeps it as present.
  if (!parts.fragment && text.find('#') != std::string_view::npos) parts.fragment = std::string();
  return parts;
}

std::optional<Url> Url::parse(std::string_view text) {
  if (!set_up_curl()) return std::nullopt;
  // A null handle from `curl_url` is refused just below; the destructor skips a null handle.
  Url url(curl_url());
  if (url.handle_ == nullptr || !url.take(text)) return std::nullopt;
  return url;
}

// Any '#' in the text sets `empty_fragment_`, which `has_fragment` ORs with libcurl's own answer;
// the flag follows the latest text given, so after `join` it reflects the reference only.
bool Url::take(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return false;
  const std::string z(text);
  if (curl_url_set(as_curlu(handle_), CURLUPART_URL, z.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) return false;
  if (!normalise()) return false;
  empty_fragment_ = text.find('#') != std::string_view::npos;
  return true;
}

bool Url::normalise() {
  CURLU* u = as_curlu(handle_);
  const auto host = part(handle_, CURLUPART_HOST);
  if (!host || host->empty()) return false;
  std::string lower = *host;
  for (char& c : lower) {
    if (is_ascii_upper(c)) c = static_cast<char>(c - 'A' + 'a');
  }
  // The host is set again only when lower-casing changed it.
  if (lower != *host && curl_url_set(u, CURLUPART_HOST, lower.c_str(), 0) != CURLUE_OK) return false;

  // The scheme's own port, read from a copy without the given one.
  if (const auto given = part(handle_, CURLUPART_PORT)) {
    CURLU* bare = curl_url_dup(u);
    if (bare == nullptr) return false;
    curl_url_set(bare, CURLUPART_PORT, nullptr, 0);
    const auto usual = part(bare, CURLUPART_PORT, CURLU_DEFAULT_PORT);
    curl_url_cleanup(bare);
    if (usual && *usual == *given && curl_url_set(u, CURLUPART_PORT, nullptr, 0) != CURLUE_OK) return false;
  }

  // Setting a part alone would rewrite its escapes in lower case; the whole address, built
  // again with the bytes beyond ASCII escaped, keeps every other character as it was.
  const auto path = part(handle_, CURLUPART_PATH);
  const auto query = part(handle_, CURLUPART_QUERY);
  const auto fragment = part(handle_, CURLUPART_FRAGMENT);
  const auto high = [](const std::optional<std::string>& s) {
    return s && std::any_of(s->begin(), s->end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  };
  // When nothing is beyond ASCII the address stays as libcurl wrote it.
  if (!high(path) && !high(query) && !high(fragment)) return true;
  const auto user = part(handle_, CURLUPART_USER);
  const auto password = part(handle_, CURLUPART_PASSWORD);
  // Reassembles scheme, user info, lower-cased host, port, path, query and fragment; a path
  // holding the bytes C3 BC becomes "/%C3%BC".
  std::string text = part(handle_, CURLUPART_SCHEME).value_or("") + "://";
  if (user || password) {
    text += user.value_or("");
    if (password) text.append(":").append(*password);
    text += "@";
  }
  text += lower;
  if (const auto port = part(handle_, CURLUPART_PORT)) text.append(":").append(*port);
  text += encode_high_bytes(path.value_or("/"));
  if (query) text.append("?").append(encode_high_bytes(*query));
  if (fragment) text.append("#").append(encode_high_bytes(*fragment));
  return curl_url_set(u, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK;
}

Url::Url(const Url& other)
    : handle_(other.handle_ == nullptr ? nullptr : curl_url_dup(as_curlu(other.handle_))),
      empty_fragment_(other.empty_fragment_) {}

Url& Url::operator=(const Url& other) {
  // Copies into a temporary and moves it in, so the old handle is freed by the move assignment.
  if (this != &other) *this = Url(other);
  return *this;
}

Url::Url(Url&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), empty_fragment_(other.empty_fragment_) {}

Url& Url::operator=(Url&& other) noexcept {
  if (this != &other) {
    if (handle_ != nullptr) curl_url_cleanup(as_curlu(handle_));
    handle_ = std::exchange(other.handle_, nullptr);
    empty_fragment_ = other.empty_fragment_;
  }
  return *this;
}

Url::~Url() {
  if (handle_ != nullptr) curl_url_cleanup(as_curlu(handle_));
}

std::string Url::scheme() const { return part(handle_, CURLUPART_SCHEME).value_or(""); }
std::string Url::host() const { return part(handle_, CURLUPART_HOST).value_or(""); }

// Reads the explicit port or, failing that, the scheme's default; "8080" gives 8080, and a scheme
// without a known default gives 0.
std::uint16_t Url::port() const {
  const auto p = part(handle_, CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (!p) return 0;
  unsigned long n = 0;
  for (const char c : *p) n = n * 10 + static_cast<unsigned long>(c - '0');
  return n > 65535 ? 0 : static_cast<std::uint16_t>(n);
}

bool Url::has_explicit_port() const { return part(handle_, CURLUPART_PORT).has_value(); }

// Also counts libcurl's login options as user info.
bool Url::has_user_info() const {
  return part(handle_, CURLUPART_USER).has_value() || part(handle_, CURLUPART_PASSWORD).has_value() ||
         part(handle_, CURLUPART_OPTIONS).has_value();
}

bool Url::has_fragment() const { return empty_fragment_ || part(handle_, CURLUPART_FRAGMENT).has_value(); }
std::string Url::path() const { return part(handle_, CURLUPART_PATH).value_or("/"); }

std::optional<std::string> Url::query() const {
  auto q = part(handle_, CURLUPART_QUERY);
  if (q && q->empty()) return std::nullopt;
  return q;
}

std::string Url::text() const { return part(handle_, CURLUPART_URL).value_or(""); }

std::optional<Url> Url::join(std::string_view reference) const {
  if (handle_ == nullptr) return std::nullopt;
  // Works on a copy, so a reference that fails leaves this address as it was.
  Url joined(*this);
  if (joined.handle_ == nullptr || !joined.take(reference)) return std::nullopt;
  return joined;
}

bool Url::set_query(std::string_view encoded) {
  if (handle_ == nullptr || encoded.find('\0') != std::string_view::npos) return false;
  // An empty `encoded` removes the query altogether.
  if (encoded.empty()) return curl_url_set(as_curlu(handle_), CURLUPART_QUERY, nullptr, 0) == CURLUE_OK;
  // As a reference of a query alone, so that its escapes stay as written.
  const std::string reference = std::string("?").append(encoded);
  return curl_url_set(as_curlu(handle_), CURLUPART_URL, reference.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK;
}

}  // namespace brovik::platform
