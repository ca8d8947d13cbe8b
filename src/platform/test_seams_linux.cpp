#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "platform/test_seams.hpp"
#include "platform/texts.hpp"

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

struct LoopbackHost {
  std::string text;  // as written in an origin: "127.0.0.1", "[::1]", "localhost"
  IpAddress address;
};

// The host when it names this machine by its form alone, never by asking the name service.
std::optional<LoopbackHost> loopback_host(std::string_view host) {
  if (host == "localhost") return LoopbackHost{"localhost", IpAddress::v4(127, 0, 0, 1)};
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    const auto address = IpAddress::parse(host.substr(1, host.size() - 2));
    if (!address || address->family != IpAddress::Family::V6 || !address->is_loopback()) return std::nullopt;
    return LoopbackHost{"[::1]", *address};
  }
  // The strict dotted quad: four decimal parts, nothing else (inet_pton's rule).
  if (host.empty() || host.find_first_not_of("0123456789.") != std::string_view::npos) return std::nullopt;
  const auto address = IpAddress::parse(host);
  if (!address || address->family != IpAddress::Family::V4 || !address->is_loopback()) return std::nullopt;
  return LoopbackHost{address->text(), *address};
}

std::optional<std::uint16_t> parse_port(std::string_view text) {
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  const auto n = parse_count(text);
  if (!n || *n > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(*n);
}

struct HostPort {
  LoopbackHost host;
  std::optional<std::uint16_t> port;
};

// "HOST" or "HOST:PORT"; the host in brackets for IPv6.
std::optional<HostPort> loopback_host_port(std::string_view text) {
  std::size_t host_end = 0;
  if (!text.empty() && text.front() == '[') {
    host_end = text.find(']');
    if (host_end == std::string_view::npos) return std::nullopt;
    ++host_end;
  } else {
    host_end = std::min(text.find(':'), text.size());
  }
  auto host = loopback_host(text.substr(0, host_end));
  if (!host) return std::nullopt;
  const std::string_view rest = text.substr(host_end);
  if (rest.empty()) return HostPort{std::move(*host), std::nullopt};
  if (rest.front() != ':') return std::nullopt;
  const auto port = parse_port(rest.substr(1));
  if (!port) return std::nullopt;
  return HostPort{std::move(*host), port};
}

// "https://host[:port]" when `text` is exactly such an origin on a loopback host (a closing
// "/" allowed). Read by hand, not by a URL parser, which would turn "0x7f.1" into 127.0.0.1.
std::optional<std::string> loopback_origin(std::string_view text) {
  constexpr std::string_view kScheme = "https://";
  if (text.substr(0, kScheme.size()) != kScheme) return std::nullopt;
  std::string_view authority = text.substr(kScheme.size());
  if (!authority.empty() && authority.back() == '/') authority.remove_suffix(1);
  const auto host_port = loopback_host_port(authority);
  if (!host_port) return std::nullopt;
  std::string origin = std::string(kScheme) + host_port->host.text;
  // Appended: GCC 12 warns falsely of an overlapping copy in `":" + text` (-Wrestrict).
  if (host_port->port && *host_port->port != 443) origin.append(":").append(std::to_string(*host_port->port));
  return origin;
}

// "FIRST REST": the part before the first space and a non-empty rest.
std::optional<std::pair<std::string_view, std::string_view>> split_first_space(std::string_view value) {
  const std::size_t space = value.find(' ');
  if (space == std::string_view::npos || space + 1 >= value.size()) return std::nullopt;
  return std::pair{value.substr(0, space), value.substr(space + 1)};
}

std::optional<ServiceOverride> read_service(std::string_view value) {
  const auto parts = split_first_space(value);
  if (!parts) return std::nullopt;
  auto origin = loopback_origin(parts->first);
  if (!origin) return std::nullopt;
  return ServiceOverride{std::move(*origin), std::filesystem::path(parts->second)};
}

std::optional<PhotoServerOverride> read_photo_server(std::string_view value) {
  const auto parts = split_first_space(value);
  if (!parts) return std::nullopt;
  const auto host_port = loopback_host_port(parts->first);
  if (!host_port || !host_port->port) return std::nullopt;
  return PhotoServerOverride{host_port->host.address, *host_port->port, std::filesystem::path(parts->second)};
}

struct AddressSeam {
  const char* variable;
  std::string_view form;
  bool (*taken)(std::string_view value);
};

constexpr AddressSeam kServiceSeam{"BROVIK_TEST_SERVICE", "https://ХОСТ[:ПОРТ] ФАЙЛ_ЦС",
                                   [](std::string_view v) { return read_service(v).has_value(); }};
constexpr AddressSeam kYandexSeam{"BROVIK_TEST_YANDEX", "https://ХОСТ[:ПОРТ]",
                                  [](std::string_view v) { return loopback_origin(v).has_value(); }};
constexpr AddressSeam kPhotoSeam{"BROVIK_TEST_PHOTO_SERVER", "ХОСТ:ПОРТ ФАЙЛ_ЦС",
                                 [](std::string_view v) { return read_photo_server(v).has_value(); }};
constexpr const AddressSeam* kAddressSeams[] = {&kServiceSeam, &kYandexSeam, &kPhotoSeam};

// A refused seam ends the process on the spot, before anything could reach the built-in
// address in its place. Nothing is unwound: other threads may be running.
[[noreturn]] void stop_on_refused(const AddressSeam& seam) {
  const std::string line = std::string("Error: ").append(refused_seam_text({seam.variable, seam.form})).append("\n");
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  std::_Exit(1);
}

// The seam's value read by `read`: none when unset or empty; a refused value stops the process.
template <class T>
std::optional<T> taken_or_stop(const AddressSeam& seam, std::optional<T> (*read)(std::string_view)) {
  const std::string_view value = env(seam.variable);
  if (value.empty()) return std::nullopt;
  auto taken = read(value);
  if (!taken) stop_on_refused(seam);
  return taken;
}

}  // namespace

std::optional<ServiceOverride> test_service_override() { return taken_or_stop(kServiceSeam, &read_service); }

std::optional<std::string> test_yandex_origin() { return taken_or_stop(kYandexSeam, &loopback_origin); }

std::optional<PhotoServerOverride> test_photo_server() { return taken_or_stop(kPhotoSeam, &read_photo_server); }

std::optional<RefusedSeam> refused_address_seam() {
  for (const AddressSeam* seam : kAddressSeams) {
    const std::string_view value = env(seam->variable);
    if (!value.empty() && !seam->taken(value)) return RefusedSeam{seam->variable, seam->form};
  }
  return std::nullopt;
}

std::string refused_seam_text(const RefusedSeam& refused) {
  std::string line(text::test_seam_refused);
  line += refused.variable;
  line += text::test_seam_form;
  line += refused.form;
  line += text::test_seam_hosts;
  return line;
}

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
  std::string_view armed = env("BROVIK_FAULT_POINT");
  if (armed.empty()) return;
  constexpr std::string_view kStop = ":stop";
  const bool stop = armed.ends_with(kStop);
  if (stop) armed.remove_suffix(kStop.size());
  const std::size_t colon = armed.rfind(':');
  if (colon == std::string_view::npos || armed.substr(0, colon) != name) return;
  const std::optional<std::uint64_t> n = parse_count(armed.substr(colon + 1));
  if (!n) return;
  // Only the armed name is ever counted, so one counter serves.
  static std::atomic<std::uint64_t> hits{0};
  if (hits.fetch_add(1) + 1 == *n) ::kill(::getpid(), stop ? SIGSTOP : SIGKILL);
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
