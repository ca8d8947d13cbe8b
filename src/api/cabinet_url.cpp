#include "api/cabinet_url.hpp"

#include <optional>

#include "platform/url.hpp"

namespace brovik::api {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Refuses "." and ".." as whole pieces between slashes, anywhere in the text.
bool has_dot_segment(std::string_view text) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = text.find('/', start);
    const std::string_view piece = text.substr(start, slash == std::string_view::npos ? slash : slash - start);
    if (piece == "." || piece == "..") return true;
    if (slash == std::string_view::npos) return false;
    start = slash + 1;
  }
}

}  // namespace

bool is_shard_label(std::string_view text) {
  return text.size() == 4 && text[0] == 's' && text[1] == 'b' && is_digit(text[2]) && is_digit(text[3]) &&
         !(text[2] == '0' && text[3] == '0');
}

Result<std::string, SignInError> validate_cabinet_url(std::string_view text, std::string_view default_address) {
  const auto refused = [] { return fail(SignInError::session_invalid()); };
  if (text.find_first_of("%\\") != std::string_view::npos) return refused();
  if (has_dot_segment(text)) return refused();
  auto url = platform::parse_absolute_url(text);
  const auto home = platform::parse_absolute_url(default_address);
  if (!url || !home) return refused();
  // A plain-http address on the default port is the same server reached the old way; one
  // with another port is another server and stays http, which the origin test refuses.
  if (url->scheme == "http" && !url->port) url->scheme = "https";
  if (origin_of(*url) != origin_of(*home)) return refused();
  if (url->user || url->password || url->query || url->fragment) return refused();

  std::string_view path = url->path;
  if (path == "/") return origin_of(*home) + "/";
  // "/sbNN" or "/sbNN/", nothing more.
  if (path.size() < 2 || path.front() != '/') return refused();
  path.remove_prefix(1);
  if (path.back() == '/') path.remove_suffix(1);
  if (!is_shard_label(path)) return refused();
  return origin_of(*home) + "/" + std::string(path) + "/";
}

Result<std::string, SignInError> resolve_api_path(std::string_view base_url, std::string_view relative) {
  if (base_url.empty() || base_url.back() != '/' || relative.empty() || relative.front() == '/')
    return fail(SignInError::session_invalid());
  return std::string(base_url) + std::string(relative);
}

}  // namespace brovik::api
