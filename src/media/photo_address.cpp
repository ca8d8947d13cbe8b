/*
 * Decides which photo addresses may be fetched, and builds addresses for the service's image
 * endpoint. validate_photo_url accepts only https with no user info or fragment. The host must be
 * either one of the build's photo hosts on port 443, or the service in use at "/files/image" or
 * "/sbNN/files/image", with exactly path, width=640 and height=640 in the query.
 * PhotoEndpoint::below validates a base once and keeps its text through '?', so url_for checks
 * only the photo path and the total length. photo_url_from_catalog rewrites a catalog address on
 * the service host into that query before validating it, and CatalogPhotos remembers the answer
 * for the last catalog text.
 */
#include "media/photo_address.hpp"

#include <algorithm>
#include <vector>

#include "base/service_origin.hpp"
#include "media/photo_hosts.hpp"
#include "media/texts.hpp"
#include "model/code_points.hpp"
#include "platform/test_seams.hpp"

namespace brovik::media {
namespace {

// Both limits are in bytes and are checked before any parsing, so oversized text is refused early.
constexpr std::size_t kMaxAddressBytes = 4096;
constexpr std::size_t kMaxPathBytes = 1024;
constexpr std::string_view kEndpoint = "files/image";
// The only width and height the service query may carry, and the only ones this file writes.
constexpr std::string_view kSide = "640";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool all_digits(std::string_view s) { return std::all_of(s.begin(), s.end(), is_digit); }

// "sb" and two digits, not "sb00": the account's shard of the service.
bool is_shard(std::string_view s) { return s.size() == 4 && s.starts_with("sb") && all_digits(s.substr(2)) && s != "sb00"; }

// -1 marks a non-hex character; form_decode tests both digits for >= 0 before combining them.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Form data's decoding: "+" is a space, "%XX" a byte; a "%" without two hex digits stays.
std::string form_decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out.push_back(' ');
    } else if (s[i] == '%' && i + 2 < s.size() && hex_value(s[i + 1]) >= 0 && hex_value(s[i + 2]) >= 0) {
      // Example: "%2F" gives 2*16+15 = 47, the byte '/', and the index then skips both digits; a
      // trailing "%4" has no second digit and is copied unchanged.
      out.push_back(static_cast<char>(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2])));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

// Form data's encoding: letters, digits and "*-._" stay, a space becomes "+", the rest "%XX".
std::string form_encode(std::string_view s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : s) {
    // Unsigned, so a byte above 127 splits into two nibbles; 0xD0 becomes "%D0".
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || is_digit(c) || c == '*' || c == '-' || c == '.' ||
        c == '_') {
      out.push_back(c);
    } else if (c == ' ') {
      out.push_back('+');
    } else {
      out.push_back('%');
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 15]);
    }
  }
  return out;
}

struct Pair {
  std::string key, value;
};

// Raw pairs: split at "&", empty pieces skipped, each split at its first "=".
std::vector<std::pair<std::string_view, std::string_view>> raw_pairs(std::string_view query) {
  std::vector<std::pair<std::string_view, std::string_view>> pairs;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view piece = query.substr(0, amp);
    // With no '&' left, the rest is one piece and the query empties, which ends the loop.
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    if (piece.empty()) continue;
    const std::size_t eq = piece.find('=');
    // A piece without '=' becomes a key with an empty value, so "width" gives ("width", "").
    pairs.emplace_back(piece.substr(0, eq), eq == std::string_view::npos ? std::string_view{} : piece.substr(eq + 1));
  }
  return pairs;
}

std::vector<Pair> form_pairs(std::string_view query) {
  std::vector<Pair> pairs;
  for (const auto& [key, value] : raw_pairs(query)) pairs.push_back({form_decode(key), form_decode(value)});
  return pairs;
}

// Exactly three pairs: one "path" with a photo path, one "width" and one "height" of 640.
bool service_query(const std::optional<std::string>& query) {
  if (!query) return false;
  const std::vector<Pair> pairs = form_pairs(*query);
  // Three pairs, each key counted once, means no extra or repeated keys. The && chain reaches
  // value() only after the counts pass, so each find_if finds its key.
  if (pairs.size() != 3) return false;
  const auto count = [&](std::string_view key) {
    return std::count_if(pairs.begin(), pairs.end(), [&](const Pair& p) { return p.key == key; });
  };
  const auto value = [&](std::string_view key) {
    return std::find_if(pairs.begin(), pairs.end(), [&](const Pair& p) { return p.key == key; })->value;
  };
  return count("path") == 1 && count("width") == 1 && count("height") == 1 && valid_photo_path(value("path")) &&
         value("width") == kSide && value("height") == kSide;
}

// "/files/image", or "/sbNN/files/image".
bool service_path(std::string_view path) {
  // With '%' refused, the path is compared as written, and no encoded form needs decoding.
  if (path.find('%') != std::string_view::npos || !path.ends_with(kEndpoint)) return false;
  const std::string_view before = path.substr(0, path.size() - kEndpoint.size());
  // Example: "/files/image" leaves "/" before the endpoint and is accepted at once.
  if (before == "/") return true;
  std::string_view shard = before;
  while (shard.starts_with('/')) shard.remove_prefix(1);
  while (shard.ends_with('/')) shard.remove_suffix(1);
  // Example: "/sb07/files/image" leaves "/sb07/", trimmed to "sb07". Its size 4 plus 2 equals 6,
  // so there is exactly one slash on each side, while "//sb07//" fails that test.
  return is_shard(shard) && before.size() == shard.size() + 2 && before.front() == '/' && before.back() == '/';
}

Result<platform::Url, std::string> refused() { return fail(std::string(text::photo_address_refused)); }


// The service whose image endpoint photos may come from: the one the web service client
// talks to, the built-in address or the tests' stand-in while their seam names one. Read at
// each check, as the client reads it when it is built; without the seam it is the built-in
// host on port 443.
struct ServiceInUse {
  std::string host;
  std::uint16_t port = kHttpsPort;
};

ServiceInUse service_in_use() {
  // If the seam's origin fails to parse, the built-in host on port 443 is used.
  if (const auto stand_in = platform::test_service_override()) {
    if (const auto origin = platform::Url::parse(stand_in->origin)) return {origin->host(), origin->port()};
  }
  return {std::string(build::service_host), kHttpsPort};
}

}  // namespace

bool is_allowed_photo_host(std::string_view host) {
  if (std::find(build::photo_hosts.begin(), build::photo_hosts.end(), host) != build::photo_hosts.end()) return true;
  const std::string_view prefix = build::photo_host_family_prefix;
  const std::string_view suffix = build::photo_host_family_suffix;
  // An empty family prefix or suffix turns off the family match, and the length test keeps the
  // substr below in range.
  if (prefix.empty() || suffix.empty() || host.size() < prefix.size() + suffix.size() || !host.starts_with(prefix) ||
      !host.ends_with(suffix))
    return false;
  const std::string_view number = host.substr(prefix.size(), host.size() - prefix.size() - suffix.size());
  // Between the prefix and the suffix there must be one to three digits, such as "7" or "123";
  // "1234" fails.
  return !number.empty() && number.size() <= 3 && all_digits(number);
}

bool valid_photo_path(std::string_view path) {
  // A leading '/' would make the path absolute.
  if (path.empty() || path.size() > kMaxPathBytes || path.front() == '/') return false;
  if (path.find_first_of("#%:?\\") != std::string_view::npos || has_control_character(path)) return false;
  while (true) {
    const std::size_t slash = path.find('/');
    const std::string_view segment = path.substr(0, slash);
    // Every segment is checked, so "a//b", "a/./b", "../a" and "a/" (whose last segment is empty)
    // are all refused.
    if (segment.empty() || segment == "." || segment == "..") return false;
    if (slash == std::string_view::npos) return true;
    path.remove_prefix(slash + 1);
  }
}

Result<platform::Url, std::string> validate_photo_url(std::string_view text) {
  if (text.size() > kMaxAddressBytes || text.find('\\') != std::string_view::npos) return refused();
  auto url = platform::Url::parse(text);
  if (!url) return refused();
  if (url->scheme() != "https" || url->has_user_info() || url->has_fragment()) return refused();
  const std::string host = url->host();
  if (host.empty()) return refused();
  // A listed photo host may use any path and query, but only port 443.
  if (is_allowed_photo_host(host)) {
    if (url->port() != kHttpsPort) return refused();
    return std::move(*url);
  }
  // Any other host must be the service in use, on its exact port, with the endpoint path and the
  // exact three-pair query.
  const ServiceInUse service = service_in_use();
  if (host != service.host || url->port() != service.port || !service_path(url->path()) ||
      !service_query(url->query()))
    return refused();
  return std::move(*url);
}

namespace {

std::string endpoint_query(std::string_view path) {
  return "path=" + form_encode(path) + "&width=" + std::string(kSide) + "&height=" + std::string(kSide);
}

}  // namespace

std::optional<PhotoEndpoint> PhotoEndpoint::below(std::string_view base_url) {
  if (base_url.size() > kMaxAddressBytes) return std::nullopt;
  const auto base = platform::Url::parse(base_url);
  if (!base) return std::nullopt;
  auto endpoint = base->join(kEndpoint);
  if (!endpoint) return std::nullopt;
  // Checked with a path that passes, so what is left to check per photo is its path and the
  // length of the whole address; the query this class writes never changes how the rest parses.
  if (!endpoint->set_query(endpoint_query("a"))) return std::nullopt;
  const auto checked = validate_photo_url(endpoint->text());
  if (!checked) return std::nullopt;
  std::string text = checked->text();
  const std::size_t question = text.find('?');
  // Only the text through '?' is kept, so url_for appends just the query; without '?' no endpoint
  // is returned.
  if (question == std::string::npos) return std::nullopt;
  text.resize(question + 1);
  return PhotoEndpoint(std::move(text));
}

std::optional<std::string> PhotoEndpoint::url_for(std::string_view path) const {
  if (!valid_photo_path(path)) return std::nullopt;
  std::string url = prefix_ + endpoint_query(path);
  // Checked again here because a long path can push a valid prefix past the byte limit.
  if (url.size() > kMaxAddressBytes) return std::nullopt;
  return url;
}

std::optional<std::string> photo_url_for_path(std::string_view base_url, std::string_view path) {
  // Checking the path first means a bad path is refused without parsing the base.
  if (!valid_photo_path(path)) return std::nullopt;
  const auto endpoint = PhotoEndpoint::below(base_url);
  if (!endpoint) return std::nullopt;
  return endpoint->url_for(path);
}

std::optional<std::string> photo_url_from_catalog(std::string_view text) {
  if (text.size() > kMaxAddressBytes) return std::nullopt;
  auto url = platform::Url::parse(text);
  if (!url) return std::nullopt;
  // Only addresses on the service host are rewritten; those on other hosts go to validation
  // unchanged.
  if (url->host() == service_in_use().host) {
    const std::string given = url->query().value_or("");
    std::string query;
    for (const auto& [key, value] : raw_pairs(given)) {
      const std::string name = form_decode(key);
      // Any key other than path, width or height refuses the whole catalog address.
      if (name != "path" && name != "width" && name != "height") return std::nullopt;
      // Each path is decoded and encoded again, so "a/b" becomes "path=a%2Fb". A missing or
      // repeated path gives other than three pairs, and validation then refuses it.
      if (name == "path") query += "path=" + form_encode(form_decode(value)) + "&";
    }
    // The width and height given in the catalog are dropped and replaced by 640.
    query += "width=" + std::string(kSide) + "&height=" + std::string(kSide);
    if (!url->set_query(query)) return std::nullopt;
  }
  const auto checked = validate_photo_url(url->text());
  if (!checked) return std::nullopt;
  return checked->text();
}

std::optional<std::string> CatalogPhotos::for_path(std::string_view path) const {
  // None when no endpoint was built.
  if (!endpoint_) return std::nullopt;
  return endpoint_->url_for(path);
}

std::optional<std::string> CatalogPhotos::from_catalog(std::string_view text) {
  // Only the last text is remembered, and a new text replaces it; repeated calls with the same
  // text reuse the answer, a refusal included.
  if (last_text_ != text) {
    last_answer_ = photo_url_from_catalog(text);
    last_text_ = text;
  }
  return last_answer_;
}

}  // namespace brovik::media
