// What one photo costs the worker away from the network: decoding and fitting a large
// marketplace picture, encoding the fitted one for the cache, reading it back, and the one
// scan of a cache folder that a change of settings costs.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "media/image_samples.hpp"
#include "media/photo_cache.hpp"

namespace brovik::media {
namespace {

void DecodeAndFit(benchmark::State& state, std::string (*encode)(const PhotoImage&)) {
  const std::string file = encode(testing::pattern(2048, 1536));
  for (auto _ : state) benchmark::DoNotOptimize(decode_photo(file));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
std::string jpeg(const PhotoImage& image) { return testing::jpeg_of(image, 85); }
BENCHMARK_CAPTURE(DecodeAndFit, jpeg_2048x1536, jpeg)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeAndFit, png_2048x1536, testing::png_of)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeAndFit, webp_2048x1536, testing::webp_of)->Unit(benchmark::kMillisecond);

void EncodeForTheCache(benchmark::State& state) {
  const PhotoImage fitted = testing::pattern(640, 480);
  for (auto _ : state) benchmark::DoNotOptimize(encode_png(fitted));
}
BENCHMARK(EncodeForTheCache)->Unit(benchmark::kMillisecond);

void DecodeCached(benchmark::State& state) {
  const std::string png = encode_png(testing::pattern(640, 480)).value();
  for (auto _ : state) benchmark::DoNotOptimize(decode_photo(png));
}
BENCHMARK(DecodeCached)->Unit(benchmark::kMillisecond);

// A folder of `entries` files, scanned as after a change of settings.
void ScanFolder(benchmark::State& state) {
  std::string pattern = (std::filesystem::temp_directory_path() / "brovik-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) abort();
  const PhotoCache cache{std::filesystem::path(pattern) / "Brovik.retail-photos" / "1-2", 1ULL << 40};
  std::filesystem::create_directories(cache.folder);
  for (std::int64_t i = 0; i < state.range(0); ++i) std::ofstream(cache.folder / std::to_string(i)) << "x";
  for (auto _ : state) benchmark::DoNotOptimize(scan_photo_cache(cache));
  std::filesystem::remove_all(pattern);
}
BENCHMARK(ScanFolder)->Arg(5'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brovik::media
