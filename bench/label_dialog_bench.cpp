// A label from the dialog's "Сформировать этикетку" to the PDF in the dialog's hands, as the
// window lives it: the click's action sends the render to the real print worker, whose child
// renders the label (this program answers "--render-label"), and the window, woken by the
// worker's redraw request as the real window is, applies the answer in its next frame. Also
// reported: the longest frame while the label was being made, which shows that the window
// never waits on it. Without a DISPLAY it starts an Xvfb of its own.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "app/core/app_state.hpp"
#include "app/core/workers.hpp"
#include "app/labels/labels.hpp"
#include "app/window/frame_rules.hpp"
#include "app/window/session.hpp"
#include "labels/template_checks.hpp"

#include "own_display.hpp"
namespace {

using Clock = std::chrono::steady_clock;

// The window's side of "draw again": a frame is drawn when a worker asks, or after a second.
class Wakeups : public brovik::RedrawRequest {
 public:
  void request_redraw() override {
    std::lock_guard lock(mutex_);
    asked_ = true;
    cv_.notify_one();
  }
  void wait() {
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, std::chrono::seconds(1), [this] { return asked_; });
    asked_ = false;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool asked_ = false;
};

// The window's links with the real print worker; the other workers' channels stay unserved.
brovik::app::WorkerLinks links(const brovik::GuiContext& gui) {
  using namespace brovik;
  auto [main_tx, main_rx] = make_channel<worker::MainCommand>(2);
  auto [event_tx, event_rx] = make_channel<worker::MainEvent>(2);
  auto [media_handle, media_ends] = media::make_media_channels(nullptr, {});
  auto [checkout_ends, checkout_side] = make_worker_channels<checkout::CheckoutCommand, checkout::CheckoutEvent>(1, 1, nullptr);
  auto [fiscal_ends, fiscal_side] = make_worker_channels<fiscal::FiscalCommand, fiscal::FiscalEvent>(1, 1, nullptr);
  printing::PrintHandle print = printing::spawn_print_worker(gui);
  app::WorkerLinks out;
  out.main = {std::move(main_tx), std::move(event_rx)};
  out.media = std::move(media_handle);
  out.checkout = std::move(checkout_ends);
  out.fiscal = std::move(fiscal_ends);
  out.print = {std::move(print.commands), std::move(print.events)};
  out.print_generation = std::move(print.generation);
  return out;
}

brovik::Product product() {
  brovik::Product p;
  p.id = 101;
  p.name = "Футболка мужская «Север», хлопок";
  p.article = "FT-2041";
  p.barcodes = {"4607001234562"};
  p.reference_price_minor = 199000;
  p.details.size = "48";
  p.details.color = "тёмно-синий";
  return p;
}

void BM_LabelFromDialog(benchmark::State& state) {
  auto wakeups = std::make_shared<Wakeups>();
  brovik::app::RetailApp app(links(wakeups), brovik::app::system_clock());
  brovik::api::SaleScope scope;
  scope.expires_at = ~std::uint64_t{0} >> 1;
  app.sale_scope = scope;
  app.main_commands_out = 0;
  labels_of(app).templates = {brovik::labels::default_label_template()};
  labels_of(app).printers = {"Этикетки"};  // so that opening the dialog lists none
  brovik::app::print_product_label(app, product());

  double longest_frame_us = 0;
  for (auto _ : state) {
    labels_of(app).rendered_pdf.reset();
    brovik::app::render_label(app);  // the click's action
    if (!labels_of(app).print_busy) state.SkipWithError("the render was not sent");
    while (labels_of(app).print_busy) {
      wakeups->wait();
      const auto frame_start = Clock::now();
      brovik::app::poll_worker_events(app);
      const std::chrono::duration<double, std::micro> frame = Clock::now() - frame_start;
      longest_frame_us = std::max(longest_frame_us, frame.count());
    }
    if (!labels_of(app).rendered_pdf) state.SkipWithError(labels_of(app).status.c_str());
  }
  state.counters["longest_frame_us"] = longest_frame_us;
}

BENCHMARK(BM_LabelFromDialog)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) { return brovik::bench::render_bench_main(argc, argv); }
