#pragma once
// A product photo as the window draws it, and its two file forms: the downloaded image (PNG,
// JPEG or WebP) and the cache's PNG.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace brovik::media {

struct PhotoImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // red, green, blue, alpha; rows from the top; 4 × width × height
  friend bool operator==(const PhotoImage&, const PhotoImage&) = default;
};

// A PNG, JPEG or WebP file (told by its content) of at most 2048 × 2048 pixels, fitted into
// 640 × 640; or text::photo_unreadable. The size is read from the file's header and checked
// before any pixel is decoded, so a small file that claims a huge picture costs nothing.
Result<PhotoImage, std::string> decode_photo(std::string_view bytes);

// The image as an 8-bit RGBA PNG; none when it cannot be encoded.
std::optional<std::string> encode_png(const PhotoImage& image);

}  // namespace brovik::media
