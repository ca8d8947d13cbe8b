#include "media/photo_download.hpp"

#include <algorithm>

#include "media/photo_address.hpp"
#include "media/public_address.hpp"
#include "media/texts.hpp"
#include "platform/http_client.hpp"
#include "platform/http_configs.hpp"
#include "platform/name_resolver.hpp"
#include "platform/test_seams.hpp"

namespace brovik::media {
namespace {


Result<PhotoImage, std::string> refused(std::string_view text) { return fail(std::string(text)); }

std::string_view failure_text(const platform::HttpFailure& failure) {
  switch (failure.kind) {
    case platform::HttpFailureKind::OverCap:
      return text::photo_too_large;
    case platform::HttpFailureKind::Timeout:
      return text::photo_no_connection;
    case platform::HttpFailureKind::Connect:
    case platform::HttpFailureKind::Tls:
    case platform::HttpFailureKind::Transport:
      break;
  }
  // An answer had begun, so the connection was there: its body broke off.
  return failure.answered_status != 0 ? text::photo_not_downloaded : text::photo_no_connection;
}

}  // namespace

HostResolver system_resolver() { return &platform::resolve_host; }

Result<PhotoImage, std::string> download_photo(std::string_view url, const HostResolver& resolve) {
  auto checked = validate_photo_url(url);
  if (!checked) return fail(std::move(checked.error()));
  const std::string host = checked->host();

  auto found = resolve(host, kHttpsPort);
  if (!found) return refused(text::photo_host_not_found);
  // While the tests' seam is set, the stand-in's loopback address is the only one admitted,
  // so that no test can ever reach another machine.
  const auto seam = platform::test_photo_server();
  std::optional<std::vector<platform::IpAddress>> addresses;
  if (seam) {
    const auto is_stand_in = [&](const platform::IpAddress& a) { return a == seam->address; };
    if (!found->empty() && found->size() <= 16 && std::all_of(found->begin(), found->end(), is_stand_in))
      addresses = std::move(*found);
  } else {
    addresses = connectable_addresses(std::move(*found));
  }
  if (!addresses) return refused(text::photo_host_address_refused);

  platform::HttpClientConfig config = platform::photo_http_config();
  if (seam) config.extra_ca_file = seam->extra_ca_file;
  auto client = platform::HttpClient::build(std::move(config));
  if (!client) return refused(text::photo_client_not_built);
  platform::HttpRequest request;
  request.url = checked->text();
  request.pin = platform::ResolvePin{host, kHttpsPort, {}, std::nullopt};
  for (const auto& a : *addresses) request.pin->addresses.push_back(a.text());
  if (seam) request.pin->connect_port = seam->port;

  auto response = client->send(std::move(request));
  if (!response) return refused(failure_text(response.error()));
  if (response->status < 200 || response->status > 299) return refused(text::photo_unavailable);
  return decode_photo(response->body);
}

}  // namespace brovik::media
