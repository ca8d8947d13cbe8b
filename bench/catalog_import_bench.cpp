// The catalogue import of 50,000 products from the stand-in web service, over HTTPS on
// loopback with a fresh test CA, in the import's own pages of 200, split into its steps:
// - transfer: the very requests the import sent (replayed from the stand-in's log), each
//   answer read whole through the capped read, nothing parsed;
// - parsing: those answers' bodies read into pages, as the import reads them;
// - mapping: every row of the parsed pages turned into a `Product`;
// - `replace_catalog` of the imported products alone;
// - the whole import as the main worker runs it, `import_catalog` and then `replace_catalog`,
//   with the peak of the memory it holds beside the size of the stored catalogue's JSON.
// The workstation's own work is the whole less the transfer, reported by the whole step
// against `replace_catalog` alone in the same iterations (and, checked against it, parsing,
// mapping and the replacement added up); the pages are made and cached by the stand-in before
// anything is timed, so that its Python does not count as transfer.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "allocator.hpp"
#include "api/account.hpp"
#include "api/catalog_import.hpp"
#include "api/reply.hpp"
#include "api/sign_in.hpp"
#include "model/json/json.hpp"
#include "store/catalog.hpp"
#include "support/private_keyring.hpp"
#include "support/temp_folder.hpp"
#include "support/web_stand_in.hpp"

// ---- the memory the program's own allocations hold ----
// Every allocation through operator new is counted with the size the heap gave it; the peak
// is kept. That covers the products, the answers' bodies, the parsed pages and the JSON the
// store writes; SQLite's own heap is taken from its status below. What libcurl and OpenSSL
// allocate with malloc is not counted.
namespace {

std::atomic<std::int64_t> g_in_use{0};
std::atomic<std::int64_t> g_peak{0};
// Counting is on only while memory is measured, never while time is: its atomic updates and
// size queries are no work of the program, and they would weigh more on the import's many
// small allocations than on the replacement's. While on, a block allocated before is still
// subtracted when freed, which can only lower the figure by what the worker held already.
std::atomic<bool> g_counting{false};

void note_allocated(void* p) {
  if (p == nullptr) return;
  const auto now = g_in_use.fetch_add(static_cast<std::int64_t>(malloc_usable_size(p)), std::memory_order_relaxed) +
                   static_cast<std::int64_t>(malloc_usable_size(p));
  auto peak = g_peak.load(std::memory_order_relaxed);
  while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}

void* counted_new(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  if (g_counting.load(std::memory_order_relaxed)) note_allocated(p);
  return p;
}

void* counted_new(std::size_t size, std::align_val_t align) {
  const auto a = static_cast<std::size_t>(align);
  const std::size_t rounded = size == 0 ? a : (size + a - 1) / a * a;  // aligned_alloc wants a multiple
  void* p = std::aligned_alloc(a, rounded);
  if (p == nullptr) throw std::bad_alloc();
  if (g_counting.load(std::memory_order_relaxed)) note_allocated(p);
  return p;
}

void counted_delete(void* p) noexcept {
  if (p == nullptr) return;
  if (g_counting.load(std::memory_order_relaxed))
    g_in_use.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
  std::free(p);
}

}  // namespace

void* operator new(std::size_t size) { return counted_new(size); }
void* operator new[](std::size_t size) { return counted_new(size); }
void* operator new(std::size_t size, std::align_val_t align) { return counted_new(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return counted_new(size, align); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return counted_new(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return counted_new(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { counted_delete(p); }
void operator delete[](void* p) noexcept { counted_delete(p); }
void operator delete(void* p, std::size_t) noexcept { counted_delete(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_delete(p); }
void operator delete(void* p, std::align_val_t) noexcept { counted_delete(p); }
void operator delete[](void* p, std::align_val_t) noexcept { counted_delete(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { counted_delete(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { counted_delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { counted_delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { counted_delete(p); }

namespace brovik {
namespace {

constexpr int kProducts = 50'000;
constexpr std::uint64_t kClient = 5001;  // the stand-in's demo account
constexpr std::uint64_t kStore = 11;

struct Fixture {
  Fixture() {
    if (!service.ok()) abort();
    state = std::make_unique<api::WorkerState>(api::build_api_client());
    if (!state->client) abort();
    if (!api::login_password(*state, "demo@brovik.test", Secret(std::string_view("brovik-demo")), "")) abort();
    service.post("catalog", R"({"client_id":5001,"count":)" + std::to_string(kProducts) + "}");
    service.post("catalog/warm", R"({"client_id":5001,"limit":200})");

    // One import, to learn its requests and its products.
    service.forget_log();
    auto imported = api::import_catalog(*state, kStore, [](const api::ImportProgress&) {});
    if (!imported || imported->products.size() != kProducts) abort();
    products = std::move(imported->products);
    for (const auto& r : service.log())
      if (r.path.ends_with("/api/product/find")) page_urls.push_back(service.origin() + r.path + "?" + r.query);
    for (const Product& p : products) stored_json_bytes += json::to_json(p).value().size();
    bodies = fetch_bodies();
    for (const auto& b : bodies) body_bytes += b.size();
  }

  // Every page the import asked for, read whole; nothing parsed. Each answer is handed to
  // `take` and then dropped, as the import drops it once parsed.
  template <class Take>
  void fetch_pages(Take&& take) {
    for (const std::string& url : page_urls) {
      platform::HttpRequest request;
      request.url = url;
      auto reply = api::map_operation_status(*state->client, std::move(request), *state->session,
                                             api::RightsOn403::SessionInvalid);
      if (!reply) abort();
      auto body = api::read_response_capped(std::move(reply).value());
      if (!body) abort();
      take(body->view());
    }
  }

  std::vector<std::string> fetch_bodies() {
    std::vector<std::string> out;
    out.reserve(page_urls.size());
    fetch_pages([&](std::string_view body) { out.emplace_back(body); });
    return out;
  }

  // The transfer as it is timed: every answer read whole and dropped.
  void transfer() {
    std::size_t answers = 0;
    fetch_pages([&](std::string_view body) {
      benchmark::DoNotOptimize(body.data());
      ++answers;
    });
    if (answers != page_urls.size()) abort();
  }

  std::vector<api::ProductPage> parse_pages() const {
    std::vector<api::ProductPage> pages;
    pages.reserve(bodies.size());
    for (const auto& body : bodies) {
      auto page = api::read_reply<api::ProductPage>(body);
      if (!page) abort();
      pages.push_back(std::move(page).value());
    }
    return pages;
  }

  testing::TempFolder data;
  testing::ScopedEnv data_home{"XDG_DATA_HOME", data.path().string()};
  testing::NoSecretService no_keyring;
  testing::WebStandIn service;
  std::unique_ptr<api::WorkerState> state;
  std::vector<Product> products;
  std::vector<std::string> page_urls;
  std::vector<std::string> bodies;
  std::size_t stored_json_bytes = 0;
  std::size_t body_bytes = 0;
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

LocalStore open_or_die() {
  auto store = open_store(kClient, 7001);
  if (!store) abort();
  return std::move(*store);
}

void set_counters(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * kProducts);
  state.counters["pages"] = static_cast<double>(fixture().page_urls.size());
}

void BM_Import_1_Transfer(benchmark::State& state) {
  auto& f = fixture();
  for (auto _ : state) f.transfer();
  set_counters(state);
  state.counters["answers_MB"] = static_cast<double>(f.body_bytes) / 1e6;
}

void BM_Import_2_Parse(benchmark::State& state) {
  auto& f = fixture();
  for (auto _ : state) {
    auto pages = f.parse_pages();
    benchmark::DoNotOptimize(pages.data());
  }
  set_counters(state);
}

// The pages are parsed afresh, untimed, because the mapping takes the rows over.
void BM_Import_3_Map(benchmark::State& state) {
  auto& f = fixture();
  const std::string base_url = f.state->session->base_url;
  for (auto _ : state) {
    state.PauseTiming();
    auto pages = f.parse_pages();
    state.ResumeTiming();
    std::vector<Product> products;
    products.reserve(kProducts);
    for (auto& page : pages) {
      media::CatalogPhotos photos(base_url);  // once per page, as the import does
      for (auto& row : page.rows) {
        auto product = api::convert_catalog_product(std::move(row), photos);
        if (!product) abort();
        products.push_back(std::move(product).value());
      }
    }
    if (products.size() != kProducts) abort();
    benchmark::DoNotOptimize(products.data());
    state.PauseTiming();
    products = {};
    pages = {};
    state.ResumeTiming();
  }
  set_counters(state);
}

void BM_Import_4_ReplaceCatalog(benchmark::State& state) {
  auto& f = fixture();
  auto store = open_or_die();
  std::uint64_t time = 1'700'000'000;
  for (auto _ : state) {
    if (!replace_catalog(store, f.products, ++time)) abort();
  }
  set_counters(state);
}

// Wall and processor time of one step. The processor time is the whole process's, as the
// library's own, so the TLS work of the transfer counts wherever it runs.
struct Span {
  double wall_ms = 0;
  double cpu_ms = 0;
  Span& operator+=(const Span& o) {
    wall_ms += o.wall_ms;
    cpu_ms += o.cpu_ms;
    return *this;
  }
};

double process_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

template <class F>
Span measured(F&& step) {
  const auto wall = std::chrono::steady_clock::now();
  const double cpu = process_cpu_ms();
  step();
  return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall).count(),
          process_cpu_ms() - cpu};
}

// The whole import: every page fetched, parsed, mapped and checked, then the catalogue
// replaced. The products are freed untimed: the main worker hands them to the window, which
// keeps them as its catalogue.
//
// Each iteration also replays the transfer and runs `replace_catalog` of the same products
// alone, untimed but measured, right before the whole: the workstation's own work is the
// whole less that transfer, against that replacement, both taken under the same load. The
// memory is measured in one more import after the timed ones.
void BM_Import_5_Whole(benchmark::State& state) {
  auto& f = fixture();
  auto store = open_or_die();
  std::uint64_t time = 1'700'000'000;
  const auto whole_import = [&](LocalStore& into) {
    auto imported = api::import_catalog(*f.state, kStore, [](const api::ImportProgress&) {});
    if (!imported || imported->products.size() != kProducts) abort();
    if (!replace_catalog(into, imported->products, ++time)) abort();
    return std::move(imported->products);
  };
  Span transfer, replace, whole;
  for (auto _ : state) {
    state.PauseTiming();
    transfer += measured([&] { f.transfer(); });
    replace += measured([&] {
      if (!replace_catalog(store, f.products, ++time)) abort();
    });
    std::vector<Product> kept;
    state.ResumeTiming();
    whole += measured([&] { kept = whole_import(store); });
    state.PauseTiming();
    kept = {};
    state.ResumeTiming();
  }

  // On the store opened afresh, as the main worker opens it for each import.
  auto fresh = open_or_die();
  sqlite3_int64 sqlite_now = 0;
  sqlite3_int64 sqlite_high = 0;
  sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &sqlite_now, &sqlite_high, 1);
  const sqlite3_int64 sqlite_before = sqlite_now;
  g_counting.store(true);
  const auto before = g_in_use.load();
  g_peak.store(before);
  whole_import(fresh);
  g_counting.store(false);
  const std::int64_t peak = g_peak.load() - before;
  sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &sqlite_now, &sqlite_high, 0);
  const std::int64_t sqlite_peak = sqlite_high - sqlite_before;

  set_counters(state);
  const double json = static_cast<double>(f.stored_json_bytes);
  state.counters["json_MB"] = json / 1e6;
  state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
  state.counters["sqlite_peak_MB"] = static_cast<double>(sqlite_peak) / 1e6;
  // Both peaks added: at least the peak of the two together, which may come lower.
  state.counters["peak_per_json"] = static_cast<double>(peak + sqlite_peak) / json;
  // The aim: the whole import less its transfer, at most twice `replace_catalog` alone.
  state.counters["own_per_replace_cpu"] = (whole.cpu_ms - transfer.cpu_ms) / replace.cpu_ms;
  state.counters["own_per_replace_wall"] = (whole.wall_ms - transfer.wall_ms) / replace.wall_ms;
  const double n = static_cast<double>(state.iterations());
  state.counters["transfer_ms"] = transfer.wall_ms / n;
  state.counters["transfer_cpu_ms"] = transfer.cpu_ms / n;
  state.counters["replace_ms"] = replace.wall_ms / n;
  state.counters["replace_cpu_ms"] = replace.cpu_ms / n;
}

BENCHMARK(BM_Import_1_Transfer)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_Import_2_Parse)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Import_3_Map)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Import_4_ReplaceCatalog)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Import_5_Whole)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
}  // namespace brovik
