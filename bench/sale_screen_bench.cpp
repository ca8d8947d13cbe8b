// The sale screen, the window thread's side: a scan (the code typed as a scanner types it, then
// Enter) to the line in the cart and the draft stored, over a catalogue of 50,000 products; and
// a frame of the sale section with a cart of 500 lines that changes nothing, whose allocations
// are counted. Each frame is the whole window's (header, navigation, sale screen, cart panel)
// drawn headless, as the window draws it before the picture goes to the screen.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "allocator.hpp"
#include "app/cart/cart.hpp"
#include "app/headless_ui.hpp"
#include "app/window/retail_window.hpp"
#include "app/screen_fixture.hpp"
#include "counted_allocations.hpp"
#include "platform/window.hpp"
#include "store/drafts.hpp"

namespace brovik {
namespace {

constexpr std::uint64_t kProducts = 50'000;
constexpr std::uint64_t kFirstId = 1'000'000;
// The products scanned in turn: a cart of a few lines, as a sale has.
constexpr std::uint64_t kScanned = 12;

std::string code_of(std::uint64_t index) { return std::to_string(4'600'000'000'000ULL + index * 7); }

// A clothing catalogue's shape: a name, an article, a size and colour, a price, two barcodes.
std::vector<Product> catalogue() {
  std::vector<Product> products;
  products.reserve(kProducts);
  const char* const sizes[] = {"XS", "S", "M", "L", "XL", "46", "48", "50"};
  const char* const colours[] = {"чёрный", "белый", "синий", "серый", "бежевый"};
  for (std::uint64_t i = 0; i < kProducts; ++i) {
    Product p = testing::sellable_product(kFirstId + i, "Футболка хлопковая модель " + std::to_string(i / 8),
                                          99'000 + static_cast<std::int64_t>(i % 500) * 100);
    p.article = "TS-" + std::to_string(i / 8);
    p.details.size = sizes[i % 8];
    p.details.color = colours[(i / 8) % 5];
    p.barcodes = {code_of(i), "2" + std::to_string(100'000'000'000ULL + i)};
    products.push_back(std::move(p));
  }
  return products;
}

class Window : public app::SignedInWindow {
 public:
  Window() {
    sign_in();
    static const std::shared_ptr<const app::Catalog> built = app::Catalog::build(catalogue());
    catalogue_of(app()).catalog = built;
    ui.draw_with([this] { app::draw_frame(app(), false); });
    ui.frame();
  }
  app::HeadlessUi ui;
};

void BM_Sale_1_Scan(benchmark::State& state) {
  Window window;
  app::RetailApp& app = window.app();
  std::uint64_t turn = 0;
  std::uint64_t units = 0;
  // The field has the keyboard, as it has after the previous scan.
  window.ui.click(window.ui.item("central", "##scan"));
  std::vector<std::string> codes;
  for (std::uint64_t i = 0; i < kScanned; ++i) codes.push_back(code_of(i * 3001));
  for (auto _ : state) {
    window.ui.type(codes[turn++ % kScanned].c_str());  // the scanner's digits arrive within one frame
    window.ui.press_enter();                           // a frame with the key down, one with it up
    if (app::item_count(cart_of(app).lines) != ++units) {
      state.SkipWithError(app.status_text.c_str());
      break;
    }
  }
  state.counters["lines"] = static_cast<double>(cart_of(app).lines.size());
  state.counters["products"] = static_cast<double>(kProducts);
  state.counters["frames_per_scan"] = 3;
}

// Only the scan's own work: the code looked up in the index, the line added, the draft stored.
void BM_Sale_2_ScanAction(benchmark::State& state) {
  Window window;
  app::RetailApp& app = window.app();
  std::uint64_t turn = 0;
  std::vector<std::string> codes;
  for (std::uint64_t i = 0; i < kScanned; ++i) codes.push_back(code_of(i * 3001));
  for (auto _ : state) {
    cart_of(app).scan_input = codes[turn++ % kScanned];
    app::scan_barcode(app);
    if (!cart_of(app).scan_input.empty()) {
      state.SkipWithError(app.status_text.c_str());
      break;
    }
  }
  state.counters["lines"] = static_cast<double>(cart_of(app).lines.size());
}

// The sale section with 500 lines, the first few with their photos loaded: a frame in which
// nothing changed, of the whole window (0) or of the sale screen and the cart panel alone (1).
// Allocations per frame are counted over all iterations.
void BM_Sale_3_FrameNothingChanged(benchmark::State& state) {
  Window window;
  app::RetailApp& app = window.app();
  std::vector<CartLine> lines;
  for (std::uint64_t i = 0; i < 500; ++i) {
    const Product* product = catalogue_of(app).catalog->find(kFirstId + i * 97);
    lines.push_back({*product, static_cast<std::uint32_t>(1 + i % 3)});
  }
  if (!save_draft(*app.local_store, static_cast<std::int64_t>(app::kStore), lines, std::nullopt)) {
    state.SkipWithError("the cart could not be stored");
    return;
  }
  cart_of(app).lines = lines;
  const auto texture = std::make_shared<app::testing::RecordingUi::Plain>(640, 640);
  for (std::size_t i = 0; i < 8; ++i)
    photos_of(app).entries[lines[i].product.id] = app::photo_entry::Loaded{texture, 640, 640};
  if (state.range(0) == 1) {
    window.ui.draw_with([&app] {
      ImGui::Begin("central");
      app::show_sale_screen(app);
      ImGui::End();
      ImGui::Begin("cart_panel");
      app::show_cart_panel(app);
      ImGui::End();
    });
  }
  // The first frames lay the list out and ask for the photos in view.
  for (int i = 0; i < 5; ++i) window.ui.frame();
  const std::uint64_t before = bench::allocations();
  for (auto _ : state) window.ui.frame();
  state.counters["allocations_per_frame"] =
      static_cast<double>(bench::allocations() - before) /
      static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  state.counters["lines"] = static_cast<double>(cart_of(app).lines.size());
  state.SetLabel(state.range(0) == 0 ? "whole window" : "sale screen and cart panel");
}

BENCHMARK(BM_Sale_1_Scan)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sale_2_ScanAction)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sale_3_FrameNothingChanged)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace brovik
