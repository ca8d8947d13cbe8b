// The settings' equipment tab at rest: a frame of the signed-in window that changes nothing,
// with an ATOL connection typed in, the printers listed and the sale settings chosen. Its time
// and the allocations it makes are reported; both should stay near nothing, since the window
// draws such frames while a register check is out (the spinner turns).
#include <benchmark/benchmark.h>

#include "allocator.hpp"
#include "app/window/frame_rules.hpp"
#include "app/headless_ui.hpp"
#include "app/window/retail_window.hpp"
#include "app/screen_fixture.hpp"
#include "counted_allocations.hpp"

namespace brovik::app {
namespace {

void BM_EquipmentTab_NothingChanged(benchmark::State& state) {
  SignedInWindow window;
  window.sign_in();
  RetailApp& app = window.app();
  app.section = Section::SettingsPage;
  settings_of(app).tab = 1;
  HeadlessUi ui;
  ui.draw_with([&] {
    poll_worker_events(app);
    draw_frame(app, false);
  });
  ui.frame();
  register_of(app).config.serial = "00106700000001";
  register_of(app).config.library = "/usr/lib/x86_64-linux-gnu/libfptr10.so";
  register_of(app).config.cashier = "Демо Кассир";
  labels_of(app).printers = {"Godex G500", "Zebra ZD421"};
  labels_of(app).print_settings.printer = "Zebra ZD421";
  payment_of(app).sale_settings = {checkout::TaxSystem::SimplifiedIncome, checkout::VatRate::None, true};
  register_of(app).fiscal_busy = true;  // the spinner turns: the window draws frame after frame
  for (int i = 0; i < 3; ++i) ui.frame();
  const std::uint64_t before = g_allocations.load();
  for (auto _ : state) ui.frame();
  const std::uint64_t allocations = g_allocations.load() - before;
  state.counters["allocations_per_frame"] =
      static_cast<double>(allocations) / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
}

BENCHMARK(BM_EquipmentTab_NothingChanged)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace brovik::app
