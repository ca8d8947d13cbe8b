// The catalogue list at 50,000 products, the window thread's side: the index built (off the
// window thread in the program, timed here on one) and the heap it keeps, a keystroke in the
// search, the grouped view built again, and a frame that changes nothing, whose allocations are
// counted. Then the same as whole frames of the section "Товары" drawn headless (the toolkit's
// frame, the navigation, the status block, the list's rows in view and the product card).
//
// The products are the import benchmark's: the stand-in web service's made-up clothing
// catalogue, imported once over HTTPS on loopback before anything is timed.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "allocator.hpp"
#include "counted_allocations.hpp"
#include "api/account.hpp"
#include "api/catalog_import.hpp"
#include "api/sign_in.hpp"
#include "app/app_fixture.hpp"
#include "app/catalogue/list.hpp"
#include "app/headless_ui.hpp"
#include "app/window/retail_window.hpp"
#include "model/json/json.hpp"
#include "support/private_keyring.hpp"
#include "support/temp_folder.hpp"
#include "support/web_stand_in.hpp"

namespace brovik {
namespace {

constexpr int kProducts = 50'000;
constexpr std::uint64_t kStore = 11;

struct Fixture {
  Fixture() {
    if (!service.ok()) abort();
    api::WorkerState state(api::build_api_client());
    if (!state.client) abort();
    if (!api::login_password(state, "demo@brovik.test", Secret(std::string_view("brovik-demo")), "")) abort();
    service.post("catalog", R"({"client_id":5001,"count":)" + std::to_string(kProducts) + "}");
    auto imported = api::import_catalog(state, kStore, [](const api::ImportProgress&) {});
    if (!imported || imported->products.size() != kProducts) abort();
    products = std::move(imported->products);
    for (const Product& p : products) json_bytes += json::to_json(p).value().size();
    catalog = app::Catalog::build(products);
  }

  testing::TempFolder data;
  testing::ScopedEnv data_home{"XDG_DATA_HOME", data.path().string()};
  testing::NoSecretService no_keyring;
  testing::WebStandIn service;
  std::vector<Product> products;
  std::size_t json_bytes = 0;
  std::shared_ptr<const app::Catalog> catalog;
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

const std::set<app::GroupKey> kNone;

// What the heap holds in blocks in use, those the allocator mapped on their own included.
std::size_t heap_in_use() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

void BM_Catalog_1_BuildIndex(benchmark::State& state) {
  auto& f = fixture();
  // The heap one built catalogue keeps (its products and index), the products it was built
  // from gone.
  std::size_t kept = 0;
  {
    const std::size_t before = heap_in_use();
    auto built = app::Catalog::build(std::vector<Product>(f.products));
    kept = heap_in_use() - before;
  }
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<Product> copy = f.products;
    state.ResumeTiming();
    auto built = app::Catalog::build(std::move(copy));
    benchmark::DoNotOptimize(built.get());
    state.PauseTiming();
    built.reset();
    state.ResumeTiming();
  }
  state.counters["products"] = kProducts;
  state.counters["json_MB"] = static_cast<double>(f.json_bytes) / 1e6;
  state.counters["index_MB"] = static_cast<double>(f.catalog->index_bytes()) / 1e6;
  state.counters["catalog_MB"] = static_cast<double>(kept) / 1e6;
}

// A keystroke: the view stood at `from`, the search text becomes `to`.
struct Keystroke {
  const char* from;
  const char* to;
};
constexpr Keystroke kKeystrokes[] = {
    {"", "к"},               // the first letter, one that most products hold
    {"", "ъ"},               // the first letter, one that few products hold
    {"", "4"},               // the first digit of a barcode
    {"к", "ку"},             // narrowing the largest set
    {"куртка", "куртка у"},  // narrowing a small one
    {"ку", "к"},             // a letter taken back
    {"46", "4600000000"},    // a barcode pasted after two digits
};

void BM_Catalog_2_Keystroke(benchmark::State& state) {
  auto& f = fixture();
  const Keystroke k = kKeystrokes[state.range(0)];
  const bool grouped = state.range(1) != 0;
  app::CatalogView view;
  for (auto _ : state) {
    state.PauseTiming();
    view.update(f.catalog, k.from, grouped, kNone);
    state.ResumeTiming();
    view.update(f.catalog, k.to, grouped, kNone);
    benchmark::DoNotOptimize(view.rows().data());
  }
  state.SetLabel(std::string("\"") + k.from + "\" -> \"" + k.to + "\"" + (grouped ? " grouped" : " flat"));
  state.counters["matches"] = static_cast<double>(view.match_count());
  state.counters["looked_at"] = static_cast<double>(view.last_work().looked_at);
}

// "По моделям" switched on over the whole catalogue: every model ordered again.
void BM_Catalog_3_GroupedRebuild(benchmark::State& state) {
  auto& f = fixture();
  app::CatalogView view;
  for (auto _ : state) {
    state.PauseTiming();
    view.update(f.catalog, "", false, kNone);
    state.ResumeTiming();
    view.update(f.catalog, "", true, kNone);
    benchmark::DoNotOptimize(view.rows().data());
  }
  state.counters["rows"] = static_cast<double>(view.rows().size());
}

// A model collapsed in the grouped view: the rows cut again, nothing searched or ordered.
void BM_Catalog_4_Collapse(benchmark::State& state) {
  auto& f = fixture();
  app::CatalogView view;
  const std::set<app::GroupKey> one{f.catalog->group(f.catalog->group_of(0))};
  for (auto _ : state) {
    state.PauseTiming();
    view.update(f.catalog, "", true, kNone);
    state.ResumeTiming();
    view.update(f.catalog, "", true, one);
    benchmark::DoNotOptimize(view.rows().data());
  }
}

// A frame that changes nothing: the view asked again with the same inputs, and the rows in
// view found. Allocations per frame are counted over all iterations.
void BM_Catalog_5_NothingChanged(benchmark::State& state) {
  auto& f = fixture();
  app::CatalogView view;
  const std::string query = "футболка";
  const std::set<app::GroupKey> one{f.catalog->group(f.catalog->group_of(0))};
  view.update(f.catalog, query, true, one);
  double top = 0;
  std::size_t drawn = 0;
  const std::uint64_t before = bench::allocations();
  for (auto _ : state) {
    view.update(f.catalog, query, true, one);
    const auto shown = view.visible(top, top + 700);
    drawn += shown.end - shown.first;
    top = top > 100'000 ? 0 : top + 37;
  }
  const std::uint64_t allocations = bench::allocations() - before;
  state.counters["allocations_per_frame"] =
      static_cast<double>(allocations) / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  state.counters["rows"] = static_cast<double>(view.rows().size());
  benchmark::DoNotOptimize(drawn);
}

// The window's state signed in on the catalogue screen with the 50,000 products, a product in
// the card, and the toolkit drawing without a display.
struct ScreenFrames {
  ScreenFrames() {
    auto [links, worker_peers] = app::testing::test_links();
    peers = std::make_unique<app::testing::WorkerPeers>(std::move(worker_peers));
    const auto start = std::chrono::steady_clock::now();
    app = std::make_unique<app::RetailApp>(std::move(links),
                                           app::AppClock{[start] { return start; }, [] { return std::uint64_t{1'800'000'000}; }});
    app->sale_scope = app::testing::test_scope();
    app->sale_scope->expires_at = ~std::uint64_t{0};
    app->selected_store = app->sale_scope->warehouses.front().id;
    app->main_commands_out = 0;
    app->section = app::Section::Products;
    catalogue_of(*app).catalog = fixture().catalog;
    card_of(*app).product = fixture().catalog->products()[0];
    ui.draw_with([this] { app::draw_frame(*app, false); });
    // The photo worker's part: the requests of the rows in view taken, so that the frames
    // measured ask for none (a full channel would have every frame ask again).
    for (int i = 0; i < 5; ++i) {
      ui.frame();
      while (peers->media.requests.try_receive().value) {
      }
    }
  }
  std::unique_ptr<app::testing::WorkerPeers> peers;
  std::unique_ptr<app::RetailApp> app;
  app::HeadlessUi ui;
};

void BM_Screen_1_NothingChanged(benchmark::State& state) {
  ScreenFrames s;
  const std::uint64_t before = g_allocations.load();
  for (auto _ : state) s.ui.frame();
  state.counters["allocations_per_frame"] = static_cast<double>(g_allocations.load() - before) /
                                           static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
}

// The first letter typed into an empty search, grouped or flat (the second argument).
void BM_Screen_2_Keystroke(benchmark::State& state) {
  ScreenFrames s;
  catalogue_kept_of(*s.app).group_catalog = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    catalogue_of(*s.app).picker_query.clear();
    s.ui.frame();
    state.ResumeTiming();
    catalogue_of(*s.app).picker_query = "к";
    s.ui.frame();
  }
}

// "По моделям" switched on over the whole catalogue.
void BM_Screen_3_GroupedRebuild(benchmark::State& state) {
  ScreenFrames s;
  for (auto _ : state) {
    state.PauseTiming();
    catalogue_kept_of(*s.app).group_catalog = false;
    s.ui.frame();
    state.ResumeTiming();
    catalogue_kept_of(*s.app).group_catalog = true;
    s.ui.frame();
  }
}

BENCHMARK(BM_Catalog_1_BuildIndex)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Catalog_2_Keystroke)->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {1, 0}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Catalog_3_GroupedRebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Catalog_4_Collapse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Catalog_5_NothingChanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Screen_1_NothingChanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Screen_2_Keystroke)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Screen_3_GroupedRebuild)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brovik
