#include "media/photo_fit.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace brovik::media {
namespace {

constexpr std::uint64_t kBox = 640;

struct Share {
  std::uint32_t source;
  double weight;
};

// For each of `to` target positions, the source positions of [0, from) it covers and by how much.
std::vector<std::vector<Share>> shares(std::uint32_t from, std::uint32_t to) {
  std::vector<std::vector<Share>> out(to);
  const double scale = static_cast<double>(from) / to;
  for (std::uint32_t t = 0; t < to; ++t) {
    const double begin = t * scale;
    const double end = std::min<double>(from, (t + 1) * scale);
    for (auto s = static_cast<std::uint32_t>(begin); s < from && s < end; ++s) {
      const double covered = std::min<double>(s + 1, end) - std::max<double>(s, begin);
      if (covered > 0) out[t].push_back({s, covered});
    }
  }
  return out;
}

std::uint32_t fitted_side(std::uint64_t side, std::uint64_t longest) {
  // round(side × 640 / longest), in whole numbers so that 640 stays exactly 640.
  return static_cast<std::uint32_t>(std::max<std::uint64_t>(1, (2 * side * kBox + longest) / (2 * longest)));
}

std::uint8_t to_byte(double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace

PhotoImage fit_photo(PhotoImage image) {
  assert(image.pixels.size() == std::size_t{4} * image.width * image.height);
  if (image.width <= kBox && image.height <= kBox) return image;
  const std::uint64_t longest = std::max(image.width, image.height);
  PhotoImage out;
  out.width = fitted_side(image.width, longest);
  out.height = fitted_side(image.height, longest);
  out.pixels.resize(std::size_t{4} * out.width * out.height);

  const auto columns = shares(image.width, out.width);
  const auto rows = shares(image.height, out.height);
  const auto total = [](const std::vector<Share>& list) {
    double t = 0;
    for (const Share& s : list) t += s.weight;
    return t;
  };
  std::vector<double> sums(std::size_t{4} * out.width);  // alpha-weighted colour, then alpha
  for (std::uint32_t y = 0; y < out.height; ++y) {
    std::fill(sums.begin(), sums.end(), 0.0);
    for (const Share& row : rows[y]) {
      const std::uint8_t* line = image.pixels.data() + std::size_t{4} * image.width * row.source;
      for (std::uint32_t x = 0; x < out.width; ++x) {
        double* sum = sums.data() + std::size_t{4} * x;
        for (const Share& column : columns[x]) {
          const std::uint8_t* p = line + std::size_t{4} * column.source;
          const double wa = row.weight * column.weight * p[3];
          sum[0] += wa * p[0];
          sum[1] += wa * p[1];
          sum[2] += wa * p[2];
          sum[3] += wa;
        }
      }
    }
    const double row_area = total(rows[y]);
    for (std::uint32_t x = 0; x < out.width; ++x) {
      const double* sum = sums.data() + std::size_t{4} * x;
      std::uint8_t* q = out.pixels.data() + std::size_t{4} * (std::size_t{out.width} * y + x);
      for (int c = 0; c < 3; ++c) q[c] = sum[3] > 0 ? to_byte(sum[c] / sum[3]) : 0;
      q[3] = to_byte(sum[3] / (row_area * total(columns[x])));
    }
  }
  return out;
}

}  // namespace brovik::media
