/*
 * Checks the two built-in images: the icon's PNG bytes are read by hand, through the header fields
 * and every chunk up to IEND, with the joined IDAT data inflated by zlib into whole rows; the
 * logo's raw 64 × 64 RGBA pixels are checked at two corners and one inside point.
 */
#include "app/look/assets.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace brovik::app {
namespace {

// Reads four bytes from `at`, most significant first, as PNG stores sizes and lengths; the caller
// keeps `at + 3` in range.
std::uint32_t big_endian(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 | std::uint32_t{bytes[at + 2]} << 8 |
         bytes[at + 3];
}

TEST(Assets, TheIconIsA512SquareRgbaPngWhoseRowsInflateWhole) {
  const auto png = icon_png();
  ASSERT_GT(png.size(), 33u);
  const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  ASSERT_TRUE(std::equal(std::begin(signature), std::end(signature), png.begin()));
  ASSERT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
  EXPECT_EQ(big_endian(png, 16), 512u);
  EXPECT_EQ(big_endian(png, 20), 512u);
  EXPECT_EQ(png[24], 8) << "bits per channel";
  EXPECT_EQ(png[25], 6) << "colour type RGBA";
  EXPECT_EQ(png[28], 0) << "not interlaced";

  // Every chunk in place up to IEND, and the image data inflating to 512 filtered rows.
  std::vector<std::uint8_t> compressed;
  std::size_t at = 8;
  std::string kind;
  // Each chunk is a 4-byte length, a 4-byte type, its data and a 4-byte CRC, so the next one
  // starts 12 + length bytes on.
  while (at + 12 <= png.size() && kind != "IEND") {
    const std::uint32_t length = big_endian(png, at);
    ASSERT_LE(at + 12 + length, png.size());
    kind.assign(png.begin() + at + 4, png.begin() + at + 8);
    if (kind == "IDAT") compressed.insert(compressed.end(), png.begin() + at + 8, png.begin() + at + 8 + length);
    at += 12 + length;
  }
  EXPECT_EQ(kind, "IEND");
  EXPECT_EQ(at, png.size());
  // Each row is one filter byte and 512 pixels of 4 bytes, 2049 bytes; the spare byte lets a
  // longer stream show as a wrong size.
  std::vector<std::uint8_t> rows(512 * (1 + 512 * 4) + 1);
  uLongf size = rows.size();
  ASSERT_EQ(uncompress(rows.data(), &size, compressed.data(), compressed.size()), Z_OK);
  EXPECT_EQ(size, 512u * (1 + 512 * 4));
  for (std::size_t row = 0; row < 512; ++row) ASSERT_LE(rows[row * (1 + 512 * 4)], 4) << "filter of row " << row;
}

TEST(Assets, TheLogoIs64SquareRgbaOpaqueInsideAndClearAtTheCorners) {
  const auto logo = logo_rgba();
  ASSERT_EQ(logo.size(), 16384u);
  // Pixels run row by row, four bytes each, so (20, 40) starts at (40 × 64 + 20) × 4 = 10320.
  const auto pixel = [&](int x, int y) { return logo.subspan(static_cast<std::size_t>(y * 64 + x) * 4, 4); };
  EXPECT_EQ(pixel(0, 0)[3], 0) << "the tile's rounded corner";
  EXPECT_EQ(pixel(63, 63)[3], 0);
  const auto middle = pixel(20, 40);  // inside the bag, beside the tick
  EXPECT_EQ(middle[3], 255);
  EXPECT_EQ(middle[0], 0);
  EXPECT_EQ(middle[1], 167);
  EXPECT_EQ(middle[2], 231);
}

}  // namespace
}  // namespace brovik::app
