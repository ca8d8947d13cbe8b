#pragma once
// For the platform's own OpenSSL users (the digest and the HTTP client): called before their
// first OpenSSL call.

namespace brovik::platform {

// Sets OpenSSL up without its clean-up at the process's exit. The workers are detached and
// not joined: a worker may still be in a request, or only be ending, when the window's main
// returns. Torn down by the exit handler under it, OpenSSL would be used after it was freed,
// and a thread that ends afterwards could no longer free its per-thread state.
void set_up_openssl();

}  // namespace brovik::platform
