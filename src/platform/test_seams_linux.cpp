#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "platform/test_seams.hpp"
#include "platform/url.hpp"

namespace brovik::platform {
namespace {

std::optional<std::uint64_t> parse_count(std::string_view text) {
  std::uint64_t n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc{} || end != text.data() + text.size() || n == 0) return std::nullopt;
  return n;
}

std::string_view env(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view{} : std::string_view{value};
}

// The listed milliseconds of `name` in "a=1,b=2", if any.
std::optional<std::uint64_t> listed_ms(std::string_view list, std::string_view name) {
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::string_view entry = list.substr(0, comma);
    list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    const std::size_t eq = entry.find('=');
    if (eq != std::string_view::npos && entry.substr(0, eq) == name) return parse_count(entry.substr(eq + 1));
  }
  return std::nullopt;
}

std::optional<double> scale_factor(std::string_view text) {
  double f = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), f);
  if (ec != std::errc{} || end != text.data() + text.size() || !(f > 0.0 && f <= 1.0)) return std::nullopt;
  return f;
}

// "https://host[:port]" when `text` is exactly such an origin on a loopback host.
std::optional<std::string> loopback_origin(std::string_view text) {
  const auto url = parse_absolute_url(text);
  if (!url || url->scheme != "https" || url->user || url->password || url->query || url->fragment ||
      url->path != "/")
    return std::nullopt;
  const std::string& host = url->host;
  const bool loopback = host == "localhost" || host == "[::1]" ||
                        (host.rfind("127.", 0) == 0 && host.find_first_not_of("0123456789.") == std::string::npos);
  if (!loopback) return std::nullopt;
  std::string origin = "https://" + host;
  if (url->port) origin += ":" + std::to_string(*url->port);
  return origin;
}

}  // namespace

std::optional<ServiceOverride> test_service_override() {
  const std::string_view value = env("BROVIK_TEST_SERVICE");
  const std::size_t space = value.find(' ');
  if (space == std::string_view::npos || space + 1 >= value.size()) return std::nullopt;
  auto origin = loopback_origin(value.substr(0, space));
  if (!origin) return std::nullopt;
  return ServiceOverride{std::move(*origin), std::filesystem::path(value.substr(space + 1))};
}

std::optional<std::string> test_yandex_origin() { return loopback_origin(env("BROVIK_TEST_YANDEX")); }

std::optional<std::filesystem::path> test_shtrih_host() {
  const std::filesystem::path path(env("BROVIK_SHTRIH_HOST"));
  if (path.empty() || !path.is_absolute()) return std::nullopt;
  return path;
}

std::optional<std::filesystem::path> first_frame_file() {
  const std::filesystem::path path(env("BROVIK_FIRST_FRAME_FILE"));
  if (path.empty() || !path.is_absolute()) return std::nullopt;
  return path;
}

void fault_point(std::string_view name) {
  const std::string_view armed = env("BROVIK_FAULT_POINT");
  if (armed.empty()) return;
  const std::size_t colon = armed.rfind(':');
  if (colon == std::string_view::npos || armed.substr(0, colon) != name) return;
  const std::optional<std::uint64_t> n = parse_count(armed.substr(colon + 1));
  if (!n) return;
  // Only the armed name is ever counted, so one counter serves.
  static std::atomic<std::uint64_t> hits{0};
  if (hits.fetch_add(1) + 1 == *n) ::kill(::getpid(), SIGKILL);
}

std::optional<PhotoServerOverride> test_photo_server() {
  const std::string_view value = env("BROVIK_TEST_PHOTO_SERVER");
  const std::size_t space = value.find(' ');
  if (space == std::string_view::npos || space + 1 >= value.size()) return std::nullopt;
  const std::string_view server = value.substr(0, space);
  const std::size_t colon = server.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view host = server.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  const auto address = IpAddress::parse(host);
  const auto port = parse_count(server.substr(colon + 1));
  if (!address || !address->is_loopback() || !port || *port > 65535) return std::nullopt;
  return PhotoServerOverride{*address, static_cast<std::uint16_t>(*port), std::filesystem::path(value.substr(space + 1))};
}

std::chrono::milliseconds test_deadline(std::string_view name, std::chrono::milliseconds production) {
  using std::chrono::milliseconds;
  milliseconds shorter = production;
  if (const auto ms = listed_ms(env("BROVIK_TEST_DEADLINES"), name)) {
    if (*ms < static_cast<std::uint64_t>(production.count())) shorter = milliseconds(static_cast<std::int64_t>(*ms));
  } else if (const auto f = scale_factor(env("BROVIK_TEST_DEADLINE_SCALE"))) {
    shorter = milliseconds(static_cast<std::int64_t>(static_cast<double>(production.count()) * *f));
  }
  return std::max(shorter, milliseconds(1));
}

}  // namespace brovik::platform
