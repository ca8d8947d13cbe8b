#pragma once
// Which photo addresses the workstation accepts. Addresses come from the catalogue, that is
// from outside, so only two kinds pass: any https address on a marketplace image host of the
// build's list, and the web service's own image endpoint in its one exact shape, on the
// origin of the service the build talks to (the built-in address, or the tests' stand-in
// that BROVIK_TEST_SERVICE names). The catalogue import stores only addresses that pass, and
// every download checks again.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.hpp"
#include "platform/url.hpp"

namespace brovik::media {

// Photos come over HTTPS only, from its standard port.
inline constexpr std::uint16_t kHttpsPort = 443;

// The parsed address, or text::photo_address_refused.
Result<platform::Url, std::string> validate_photo_url(std::string_view text);

// A host of the marketplaces' list (as the parser writes a host: lower case).
bool is_allowed_photo_host(std::string_view host);

// A path the service's image endpoint serves: 1 to 1024 bytes of UTF-8 without control
// characters, "#", "%", ":", "?" or a backslash; relative; no empty, "." or ".." segment.
bool valid_photo_path(std::string_view path);

// The service endpoint's address of `path` below the account's base address, when it passes.
std::optional<std::string> photo_url_for_path(std::string_view base_url, std::string_view path);

// The service's image endpoint below one base address, parsed and checked once: an import
// turns tens of thousands of photo paths into addresses below the same base, and only the
// path differs between them. `url_for` answers exactly as `photo_url_for_path` does.
class PhotoEndpoint {
 public:
  // None when no address below this base would pass.
  static std::optional<PhotoEndpoint> below(std::string_view base_url);
  std::optional<std::string> url_for(std::string_view path) const;

 private:
  explicit PhotoEndpoint(std::string prefix) : prefix_(std::move(prefix)) {}
  std::string prefix_;  // the checked address up to and with its "?"
};

// An address from catalogue data as it will be stored: in the parser's normal form, a
// service address with its size pairs set to 640; none when it does not pass.
std::optional<std::string> photo_url_from_catalog(std::string_view text);

// The photo addresses of one page of a catalogue import, each answered exactly as
// `PhotoEndpoint::url_for` below the page's base and `photo_url_from_catalog` answer. The
// products of one view come one after another and share its photo, so the last catalogue
// address is kept with its answer: the URL parser then runs once per view, not per product.
class CatalogPhotos {
 public:
  explicit CatalogPhotos(std::string_view base_url) : endpoint_(PhotoEndpoint::below(base_url)) {}
  std::optional<std::string> for_path(std::string_view path) const;
  std::optional<std::string> from_catalog(std::string_view text);

 private:
  std::optional<PhotoEndpoint> endpoint_;
  std::optional<std::string> last_text_;  // none until a catalogue address was asked for
  std::optional<std::string> last_answer_;
};

}  // namespace brovik::media
