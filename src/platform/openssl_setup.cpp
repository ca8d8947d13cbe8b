#include "platform/openssl_setup.hpp"

#include <openssl/crypto.h>

#include <mutex>

namespace brovik::platform {

void set_up_openssl() {
  static std::once_flag once;
  // The first set-up decides for the process; a failure here leaves the library to set itself
  // up at its first use, as it would have without this call.
  std::call_once(once, [] { (void)OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr); });
}

}  // namespace brovik::platform
