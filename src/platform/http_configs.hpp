#pragma once
// The settings of the three HTTP clients the workstation builds, in one place.
//
// | client       | total | connect | body cap  | proxies          | protocol |
// |--------------|-------|---------|-----------|------------------|----------|
// | web service  | 30 s  | 10 s    | 8,388,608 | from environment | https    |
// | register     | 25 s  | 3 s     | 131,072   | none             | http     |
// | photo        | 10 s  | 5 s     | 4,194,304 | none             | https    |
//
// The time-outs pass through `test_deadline` (test_seams.hpp). The register's client makes a
// fresh connection for every request, so that no command to a register is ever resent.
#include "platform/http_client.hpp"

namespace brovik::platform {

HttpClientConfig service_http_config();
HttpClientConfig device_http_config();
HttpClientConfig photo_http_config();

}  // namespace brovik::platform
