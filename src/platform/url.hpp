#pragma once
// An absolute URL taken apart, as a standard URL parser does: the scheme and the host in
// lower case, a port equal to the scheme's default counted as none, and whether each of the
// optional parts is present at all (an empty query "?" is present).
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

}  // namespace brovik::platform
