// Photo bytes and photo addresses come from outside: neither may crash the reader, and an
// address that passes must pass again in its normal form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "media/photo_address.hpp"
#include "media/photo_image.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (const auto image = brovik::media::decode_photo(bytes)) {
    if (image->width > 640 || image->height > 640 ||
        image->pixels.size() != std::size_t{4} * image->width * image->height)
      std::abort();
  }
  if (const auto stored = brovik::media::photo_url_from_catalog(bytes)) {
    if (brovik::media::photo_url_from_catalog(*stored) != stored) std::abort();
  }
  (void)brovik::media::valid_photo_path(bytes);
  return 0;
}
