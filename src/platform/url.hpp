#pragma once
// Absolute URLs, parsed by libcurl's own parser, the one the HTTP client connects with, so
// that the host a caller checks is the host the client reaches.
//
// `parse_absolute_url` takes a URL apart as a standard URL parser does: the scheme and the
// host in lower case, a port equal to the scheme's default counted as none, and whether each
// of the optional parts is present at all (an empty query "?" is present).
//
// `Url` keeps a parsed address to be joined, given a query and written back, always in
// normal form: scheme and host in lower case (ASCII), the scheme's default port dropped, "."
// and ".." segments resolved, an IPv4 host written in any numeric form ("0x7f.1",
// "2130706433") as a dotted quad, percent escapes in the host decoded, and bytes beyond ASCII
// in the path, query and fragment percent-encoded. Spaces, control characters, a port above
// 65535 and a missing host are refused.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brovik::platform {

struct UrlParts {
  std::string scheme;
  std::string host;                  // an IPv6 address keeps its brackets
  std::optional<std::uint16_t> port; // none when absent or the scheme's default
  std::string path;                  // "/" at least
  std::optional<std::string> user;
  std::optional<std::string> password;
  std::optional<std::string> query;     // without its "?"
  std::optional<std::string> fragment;  // without its "#"
};

// None when `text` is not an absolute URL with a host.
std::optional<UrlParts> parse_absolute_url(std::string_view text);

// The scheme's default port: 443 for https, 80 for http, none for others.
std::optional<std::uint16_t> default_port(std::string_view scheme);

// "scheme://host[:port]": where a page or a redirect of `url` comes from.
std::string origin_of(const UrlParts& url);

class Url {
 public:
  // An absolute address of any scheme; none when it does not parse.
  static std::optional<Url> parse(std::string_view text);

  Url(const Url& other);
  Url& operator=(const Url& other);
  Url(Url&& other) noexcept;
  Url& operator=(Url&& other) noexcept;
  ~Url();

  std::string scheme() const;
  std::string host() const;               // an IPv6 host in brackets
  std::uint16_t port() const;             // the explicit port, else the scheme's default (0: none known)
  bool has_explicit_port() const;         // a port other than the scheme's default
  bool has_user_info() const;             // a user name or a password, even an empty one
  bool has_fragment() const;             // an empty one ("#") included
  std::string path() const;               // at least "/"
  std::optional<std::string> query() const;  // without its "?"; none when absent or empty
  std::string text() const;

  // `reference` resolved against this address as its base (RFC 3986); none when that fails.
  std::optional<Url> join(std::string_view reference) const;
  // Replaces the query with `encoded` (already percent-encoded, without "?"); false when refused.
  bool set_query(std::string_view encoded);

 private:
  explicit Url(void* handle) : handle_(handle) {}
  // Sets the whole address from `text`, absolute or relative to what the handle holds.
  bool take(std::string_view text);
  bool normalise();

  void* handle_ = nullptr;  // CURLU*, kept out of this header
  bool empty_fragment_ = false;  // libcurl drops a "#" with nothing after it
};

}  // namespace brovik::platform
