#include <png.h>

#include "media/photo_image.hpp"

namespace brovik::media {

std::optional<std::string> encode_png(const PhotoImage& image) {
  if (image.width == 0 || image.height == 0 || image.pixels.size() != std::size_t{4} * image.width * image.height)
    return std::nullopt;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = image.width;
  png.height = image.height;
  png.format = PNG_FORMAT_RGBA;
  std::string out(PNG_IMAGE_PNG_SIZE_MAX(png), '\0');
  png_alloc_size_t size = out.size();
  const int ok = png_image_write_to_memory(&png, out.data(), &size, 0, image.pixels.data(), 0, nullptr);
  png_image_free(&png);
  if (ok == 0 || size > out.size()) return std::nullopt;
  out.resize(size);
  return out;
}

}  // namespace brovik::media
