#pragma once
// Images made for the photo tests with the real encoders, and a PNG that only claims a size.
#include <cstdio>  // jpeglib.h needs FILE and size_t first

#include <jpeglib.h>
#include <webp/encode.h>
#include <zlib.h>

#include <cstdint>
#include <string>

#include "media/photo_image.hpp"

namespace brovik::testing {

// A picture whose every pixel differs from its neighbours, so that a scaled or cut image
// shows.
inline media::PhotoImage pattern(std::uint32_t width, std::uint32_t height, std::uint8_t alpha = 255) {
  media::PhotoImage image{width, height, {}};
  image.pixels.reserve(std::size_t{4} * width * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      image.pixels.push_back(static_cast<std::uint8_t>(x * 7 + y));
      image.pixels.push_back(static_cast<std::uint8_t>(y * 5 + x / 3));
      image.pixels.push_back(static_cast<std::uint8_t>((x ^ y) * 3));
      image.pixels.push_back(alpha);
    }
  }
  return image;
}

// One colour all over.
inline media::PhotoImage plain(std::uint32_t width, std::uint32_t height, std::uint8_t r, std::uint8_t g,
                               std::uint8_t b, std::uint8_t a = 255) {
  media::PhotoImage image{width, height, {}};
  for (std::size_t i = 0; i < std::size_t{width} * height; ++i) image.pixels.insert(image.pixels.end(), {r, g, b, a});
  return image;
}

inline std::string png_of(const media::PhotoImage& image) { return media::encode_png(image).value_or(""); }

inline std::string jpeg_of(const media::PhotoImage& image, int quality = 95) {
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = image.width;
  info.image_height = image.height;
  info.input_components = 4;
  info.in_color_space = JCS_EXT_RGBA;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<std::uint8_t*>(image.pixels.data()) + std::size_t{4} * image.width * info.next_scanline;
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string bytes(reinterpret_cast<const char*>(out), size);
  free(out);
  return bytes;
}

// Lossless, so that a decoded picture can be compared pixel for pixel.
inline std::string webp_of(const media::PhotoImage& image) {
  std::uint8_t* out = nullptr;
  const std::size_t size = WebPEncodeLosslessRGBA(image.pixels.data(), static_cast<int>(image.width),
                                                  static_cast<int>(image.height), static_cast<int>(4 * image.width), &out);
  std::string bytes(reinterpret_cast<const char*>(out), size);
  WebPFree(out);
  return bytes;
}

inline void put_u32(std::string& s, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>((v >> shift) & 0xff));
}

inline std::string png_chunk(const char* kind, const std::string& data) {
  std::string chunk;
  put_u32(chunk, static_cast<std::uint32_t>(data.size()));
  const std::string body = std::string(kind, 4) + data;
  chunk += body;
  put_u32(chunk, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
  return chunk;
}

// A well-formed PNG header claiming `width` × `height` RGBA pixels, followed by a few rows'
// worth of compressed zeros: a decoder that sized its buffer from the header before checking
// it would ask for 4 × width × height bytes.
inline std::string png_claiming(std::uint32_t width, std::uint32_t height) {
  std::string header;
  put_u32(header, width);
  put_u32(header, height);
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, no interlace
  std::string zeros(std::size_t{4} * 1 + 1, '\0');
  uLongf packed_size = compressBound(static_cast<uLong>(zeros.size()));
  std::string packed(packed_size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &packed_size, reinterpret_cast<const Bytef*>(zeros.data()),
           static_cast<uLong>(zeros.size()));
  packed.resize(packed_size);
  return std::string("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", header) + png_chunk("IDAT", packed) +
         png_chunk("IEND", "");
}

}  // namespace brovik::testing
