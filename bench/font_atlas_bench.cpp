// The window's font atlas as it is built while the window is made (the fonts' thread of
// `run_window`): the window's four faces alone, as the bare window has them, and with the
// screens' own, rasterised and converted to the texture the OpenGL backend uploads. Reports the
// texture's size beside the processor time.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include "app/look/widgets.hpp"
#include "platform/ui_fonts.hpp"

namespace brovik {
namespace {

void build(benchmark::State& state, const platform::AddFonts& more) {
  int width = 0, height = 0;
  for (auto _ : state) {
    auto atlas = platform::build_font_atlas(1.0f, more);
    if (!atlas) {
      state.SkipWithError(atlas.error().c_str());
      return;
    }
    width = (*atlas)->TexWidth;
    height = (*atlas)->TexHeight;
  }
  state.counters["texture_kpx"] = width * height / 1000.0;
}

void BM_Atlas_WindowFaces(benchmark::State& state) { build(state, {}); }
void BM_Atlas_WithScreenFaces(benchmark::State& state) { build(state, app::add_screen_fonts); }

BENCHMARK(BM_Atlas_WindowFaces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Atlas_WithScreenFaces)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brovik
