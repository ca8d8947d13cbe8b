#include <gtest/gtest.h>

#include <cstdlib>

#include "media/photo_image.hpp"
#include "media/texts.hpp"
#include "media/image_samples.hpp"

namespace brovik::media {
namespace {

using testing::jpeg_of;
using testing::pattern;
using testing::plain;
using testing::png_of;
using testing::webp_of;

using Encoder = std::string (*)(const PhotoImage&);
std::string jpeg(const PhotoImage& image) { return jpeg_of(image); }

struct Format {
  std::string_view name;
  Encoder encode;
  int tolerance;  // JPEG is lossy
};
const Format kFormats[] = {{"png", png_of, 0}, {"jpeg", jpeg, 40}, {"webp", webp_of, 0}};

// The failure's text, or "decoded" (asking a decoded picture for its failure would stop the run).
std::string outcome(std::string_view bytes) {
  const auto got = decode_photo(bytes);
  return got ? std::string("decoded") : got.error();
}

// Every channel of every pixel within `tolerance` of the expected one.
::testing::AssertionResult close_to(const PhotoImage& got, const PhotoImage& want, int tolerance) {
  if (got.width != want.width || got.height != want.height || got.pixels.size() != want.pixels.size())
    return ::testing::AssertionFailure() << "size " << got.width << "x" << got.height;
  for (std::size_t i = 0; i < got.pixels.size(); ++i) {
    if (std::abs(got.pixels[i] - want.pixels[i]) > tolerance)
      return ::testing::AssertionFailure() << "byte " << i << ": " << int(got.pixels[i]) << " for " << int(want.pixels[i]);
  }
  return ::testing::AssertionSuccess();
}

TEST(DecodePhoto, ReadsEachFormatAsRgba) {
  const PhotoImage opaque = plain(24, 16, 200, 40, 90);
  const PhotoImage detailed = pattern(33, 17);
  for (const Format& f : kFormats) {
    SCOPED_TRACE(f.name);
    const auto got = decode_photo(f.encode(opaque));
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(close_to(*got, opaque, f.tolerance / 8));
    if (f.tolerance == 0) {
      EXPECT_EQ(*decode_photo(f.encode(detailed)), detailed);
    }
  }
  // Transparency survives where the format has it.
  const PhotoImage see_through = pattern(9, 9, 77);
  EXPECT_EQ(*decode_photo(png_of(see_through)), see_through);
  EXPECT_EQ(*decode_photo(webp_of(see_through)), see_through);
}

TEST(DecodePhoto, FitsIntoTheBoxKeepingTheShape) {
  struct Case {
    std::uint32_t width, height, fitted_width, fitted_height;
  };
  const Case cases[] = {
      {2000, 1000, 640, 320}, {700, 10, 640, 9}, {640, 640, 640, 640}, {641, 1, 640, 1},
      {1, 2048, 1, 640},      {2048, 2048, 640, 640}, {100, 700, 91, 640}, {5, 3, 5, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
    const auto got = decode_photo(png_of(pattern(c.width, c.height)));
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->width, c.fitted_width);
    EXPECT_EQ(got->height, c.fitted_height);
    EXPECT_EQ(got->pixels.size(), std::size_t{4} * c.fitted_width * c.fitted_height);
  }
  // A picture that fits is not touched.
  EXPECT_EQ(*decode_photo(png_of(pattern(640, 640))), pattern(640, 640));
}

TEST(DecodePhoto, ScalingAveragesTheCoveredArea) {
  // One-pixel black and white squares, halved: every target pixel covers two of each.
  PhotoImage board{1280, 2, {}};
  for (std::uint32_t y = 0; y < 2; ++y) {
    for (std::uint32_t x = 0; x < 1280; ++x) {
      const std::uint8_t v = (x + y) % 2 ? 255 : 0;
      board.pixels.insert(board.pixels.end(), {v, v, v, 255});
    }
  }
  EXPECT_EQ(*decode_photo(png_of(board)), plain(640, 1, 128, 128, 128));

  // Fully transparent red next to opaque blue: the red lends no colour, the alpha halves.
  PhotoImage half{1280, 2, {}};
  for (std::uint32_t i = 0; i < 1280 * 2; ++i) {
    if (i % 2) {
      half.pixels.insert(half.pixels.end(), {255, 0, 0, 0});
    } else {
      half.pixels.insert(half.pixels.end(), {0, 0, 255, 255});
    }
  }
  EXPECT_EQ(*decode_photo(png_of(half)), plain(640, 1, 0, 0, 255, 128));

  // Source pixels partly covered count by their share: 960 columns into 640 put one and a
  // half source pixels under each target, and the white one is half under each of two.
  PhotoImage stripes{960, 1, {}};
  for (std::uint32_t x = 0; x < 960; ++x) {
    const std::uint8_t v = x % 3 == 1 ? 255 : 0;  // 0, 255, 0, 0, 255, 0 ...
    stripes.pixels.insert(stripes.pixels.end(), {v, v, v, 255});
  }
  EXPECT_EQ(*decode_photo(png_of(stripes)), plain(640, 1, 85, 85, 85));  // 0.5 × 255 / 1.5
}

TEST(DecodePhoto, RefusesPicturesAbove2048PixelsASide) {
  for (const Format& f : kFormats) {
    SCOPED_TRACE(f.name);
    EXPECT_TRUE(decode_photo(f.encode(pattern(2048, 10))).has_value());
    EXPECT_EQ(outcome(f.encode(pattern(2049, 10))), text::photo_unreadable);
    EXPECT_EQ(outcome(f.encode(pattern(10, 2049))), text::photo_unreadable);
  }
}

TEST(DecodePhoto, ABombIsRefusedByItsHeaderAlone) {
  // 100,000 × 100,000 pixels would need 40 GB: asking for that buffer would end this test
  // (the allocator refuses it, and under the sanitizer the process stops).
  EXPECT_EQ(outcome(testing::png_claiming(100'000, 100'000)), text::photo_unreadable);
  EXPECT_EQ(outcome(testing::png_claiming(2049, 1)), text::photo_unreadable);
  // Within the limits the same few bytes are simply not enough picture.
  EXPECT_EQ(outcome(testing::png_claiming(2048, 2048)), text::photo_unreadable);
}

TEST(DecodePhoto, RefusesTruncatedAndUnknownData) {
  for (const Format& f : kFormats) {
    SCOPED_TRACE(f.name);
    const std::string whole = f.encode(pattern(64, 64));
    ASSERT_TRUE(decode_photo(whole).has_value());
    // Cut into the picture's data: a PNG's last 12 bytes are only its end marker.
    for (const std::size_t keep : {whole.size() / 2, whole.size() - 16, std::size_t{20}}) {
      SCOPED_TRACE(keep);
      EXPECT_EQ(outcome(std::string_view(whole).substr(0, keep)), text::photo_unreadable);
    }
  }
  for (const std::string_view junk : {std::string_view(""), std::string_view("GIF89a\x01\x00\x01\x00"),
                                      std::string_view("\x89PNG\r\n\x1a\n"), std::string_view("RIFF\0\0\0\0WEBP", 12),
                                      std::string_view("\xFF\xD8\xFF")}) {
    EXPECT_EQ(outcome(junk), text::photo_unreadable);
  }
}

TEST(EncodePng, KeepsEveryPixel) {
  const PhotoImage image = pattern(640, 3, 200);
  const auto png = encode_png(image);
  ASSERT_TRUE(png.has_value());
  EXPECT_EQ(*decode_photo(*png), image);
  EXPECT_FALSE(encode_png(PhotoImage{2, 2, {1, 2, 3}}).has_value());
  EXPECT_FALSE(encode_png(PhotoImage{}).has_value());
}

}  // namespace
}  // namespace brovik::media
