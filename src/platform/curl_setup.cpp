#include "platform/curl_setup.hpp"

#include <curl/curl.h>
#include <string.h>

#include <cstdlib>
#include <mutex>

#include "platform/heap.hpp"
#include "platform/openssl_setup.hpp"

namespace brovik::platform {

bool set_up_curl() {
  static std::once_flag once;
  static CURLcode result = CURLE_FAILED_INIT;
  std::call_once(once, [] {
    set_up_openssl();
    // Every block comes from the process's own allocator (a sanitizer's, in the tests), so
    // that the wiping free and realloc can take the size of any of them.
    result = curl_global_init_mem(
        CURL_GLOBAL_DEFAULT, [](std::size_t size) { return std::malloc(size); }, &free_wiped, &realloc_wiped,
        [](const char* text) { return ::strdup(text); },
        [](std::size_t count, std::size_t size) { return std::calloc(count, size); });
  });
  return result == CURLE_OK;
}

}  // namespace brovik::platform
