// The three decoders. Each reads the picture's size from the header first and refuses one
// above 2048 × 2048 before a pixel buffer exists, then decodes straight into a buffer of
// exactly that size.
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <csetjmp>

#include <jerror.h>
#include <jpeglib.h>
#include <png.h>
#include <webp/decode.h>

#include "media/photo_fit.hpp"
#include "media/photo_image.hpp"
#include "media/texts.hpp"

namespace brovik::media {
namespace {

constexpr std::uint64_t kMaxSide = 2048;
constexpr long kDecoderMemory = 33'554'432;

bool fits(std::uint64_t width, std::uint64_t height) {
  return width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide;
}

PhotoImage blank(std::uint32_t width, std::uint32_t height) {
  PhotoImage image;
  image.width = width;
  image.height = height;
  image.pixels.resize(std::size_t{4} * width * height);
  return image;
}

const unsigned char* bytes_of(std::string_view bytes) { return reinterpret_cast<const unsigned char*>(bytes.data()); }

std::optional<PhotoImage> decode_png(std::string_view bytes) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  struct Freed {
    png_image* png;
    ~Freed() { png_image_free(png); }
  } freed{&png};
  if (png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()) == 0) return std::nullopt;
  if (!fits(png.width, png.height)) return std::nullopt;
  png.format = PNG_FORMAT_RGBA;
  PhotoImage image = blank(png.width, png.height);
  if (PNG_IMAGE_SIZE(png) != image.pixels.size()) return std::nullopt;
  if (png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr) == 0) return std::nullopt;
  return image;
}

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back
// to the setjmp of the step that was running. The steps keep only plain values in their own
// frames, so the jump skips no destructor.
struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  bool cut_short;  // the data ended before the picture did (libjpeg only warns and fills in grey)
};

[[noreturn]] void jpeg_failed(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

void jpeg_message(j_common_ptr info, int level) {
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<JpegError*>(info->err)->cut_short = true;
}

void jpeg_silent(j_common_ptr) {}

class JpegDecoder {
 public:
  JpegDecoder() {
    info_.err = jpeg_std_error(&error_.manager);
    error_.manager.error_exit = jpeg_failed;
    error_.manager.emit_message = jpeg_message;
    error_.manager.output_message = jpeg_silent;
    error_.cut_short = false;
  }
  JpegDecoder(const JpegDecoder&) = delete;
  JpegDecoder& operator=(const JpegDecoder&) = delete;
  ~JpegDecoder() { jpeg_destroy_decompress(&info_); }  // also after a failed create: it checks

  // Reads the header and fixes the output: RGBA, or CMYK that `to_rgba` converts.
  bool read_header(std::string_view bytes) {
    if (setjmp(error_.jump) != 0) return false;
    jpeg_create_decompress(&info_);
    info_.mem->max_memory_to_use = kDecoderMemory;
    jpeg_mem_src(&info_, bytes_of(bytes), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info_, TRUE) != JPEG_HEADER_OK) return false;
    cmyk_ = info_.jpeg_color_space == JCS_CMYK || info_.jpeg_color_space == JCS_YCCK;
    info_.out_color_space = cmyk_ ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_calc_output_dimensions(&info_);
    return info_.output_components == 4;
  }
  std::uint32_t width() const { return info_.output_width; }
  std::uint32_t height() const { return info_.output_height; }

  bool read_pixels(PhotoImage& image) {
    std::uint8_t* const pixels = image.pixels.data();
    const std::size_t stride = std::size_t{4} * image.width;
    if (setjmp(error_.jump) != 0) return false;
    jpeg_start_decompress(&info_);
    while (info_.output_scanline < info_.output_height) {
      JSAMPROW row = pixels + stride * info_.output_scanline;
      if (jpeg_read_scanlines(&info_, &row, 1) != 1) return false;
    }
    jpeg_finish_decompress(&info_);
    return !error_.cut_short;
  }

  // Adobe's CMYK, stored inverted: each colour is its ink times the black channel.
  void to_rgba(PhotoImage& image) const {
    if (!cmyk_) return;
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
      std::uint8_t* p = image.pixels.data() + i;
      const unsigned k = p[3];
      for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>((p[c] * k + 127) / 255);
      p[3] = 255;
    }
  }

 private:
  jpeg_decompress_struct info_{};
  JpegError error_{};
  bool cmyk_ = false;
};

std::optional<PhotoImage> decode_jpeg(std::string_view bytes) {
  JpegDecoder decoder;
  if (!decoder.read_header(bytes) || !fits(decoder.width(), decoder.height())) return std::nullopt;
  PhotoImage image = blank(decoder.width(), decoder.height());
  if (!decoder.read_pixels(image)) return std::nullopt;
  decoder.to_rgba(image);
  return image;
}

std::optional<PhotoImage> decode_webp(std::string_view bytes) {
  WebPBitstreamFeatures features{};
  if (WebPGetFeatures(bytes_of(bytes), bytes.size(), &features) != VP8_STATUS_OK) return std::nullopt;
  if (features.has_animation || !fits(static_cast<std::uint64_t>(features.width), static_cast<std::uint64_t>(features.height)))
    return std::nullopt;
  PhotoImage image = blank(static_cast<std::uint32_t>(features.width), static_cast<std::uint32_t>(features.height));
  if (WebPDecodeRGBAInto(bytes_of(bytes), bytes.size(), image.pixels.data(), image.pixels.size(),
                         static_cast<int>(4 * image.width)) == nullptr)
    return std::nullopt;
  return image;
}

std::optional<PhotoImage> decode_any(std::string_view bytes) {
  if (bytes.starts_with("\x89PNG\r\n\x1a\n")) return decode_png(bytes);
  if (bytes.starts_with("\xFF\xD8\xFF")) return decode_jpeg(bytes);
  if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP") return decode_webp(bytes);
  return std::nullopt;
}

}  // namespace

Result<PhotoImage, std::string> decode_photo(std::string_view bytes) {
  auto image = decode_any(bytes);
  if (!image) return fail(std::string(text::photo_unreadable));
  return fit_photo(std::move(*image));
}

}  // namespace brovik::media
