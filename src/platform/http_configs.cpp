#include "platform/http_configs.hpp"

#include "platform/test_seams.hpp"

namespace brovik::platform {
namespace {

using std::chrono::seconds;

HttpClientConfig config(std::string_view total_name, seconds total, std::string_view connect_name, seconds connect,
                        std::size_t cap, ProxyPolicy proxy, std::string protocols) {
  HttpClientConfig c;
  c.total_timeout = test_deadline(total_name, total);
  c.connect_timeout = test_deadline(connect_name, connect);
  c.body_cap = cap;
  c.proxy = proxy;
  c.protocols = std::move(protocols);
  return c;
}

}  // namespace

HttpClientConfig service_http_config() {
  return config(deadline_name::service_http, seconds(30), deadline_name::service_http_connect, seconds(10), 8'388'608,
                ProxyPolicy::FromEnvironment, "https");
}

HttpClientConfig device_http_config() {
  // VikiDriver on this computer and the Evotor register on the local network speak plain HTTP.
  // A register's command must never be sent twice by the transport.
  HttpClientConfig c = config(deadline_name::device_http, seconds(25), deadline_name::device_http_connect, seconds(3),
                              131'072, ProxyPolicy::None, "http");
  c.fresh_connections = true;
  return c;
}

HttpClientConfig photo_http_config() {
  return config(deadline_name::photo_http, seconds(10), deadline_name::photo_http_connect, seconds(5), 4'194'304,
                ProxyPolicy::None, "https");
}

}  // namespace brovik::platform
