#pragma once
// For the platform's libcurl users (the HTTP client and the URL parser): called before their
// first libcurl call.

namespace brovik::platform {

// Sets libcurl up once for the process, OpenSSL first (openssl_setup.hpp), with memory
// functions that zero every block libcurl frees or moves. libcurl copies what it sends and
// receives into buffers of its own: a POST body under 64 KiB goes out in one piece with the
// request's head, a request over TLS passes through its upload buffer, an answer through its
// download buffer; a password, a token or a register's request would otherwise stay in freed
// memory. The first call decides for the process and must come before any libcurl call on
// any thread; false when libcurl could not be set up.
bool set_up_curl();

}  // namespace brovik::platform
