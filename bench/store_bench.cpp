// The catalogue's replacement and load, each beside its floor and its peers on a store file
// opened the same way (the same connection and so the same settings):
// - replacement against bare SQLite inserting the same rows, already written as JSON, in one
//   transaction;
// - load against reading the same rows alone, and against reading them and building the same
//   products with simdjson's On Demand front end or RapidJSON's document;
// - the load split into its steps: the rows read through their cap, the rows decoded into
//   products that are dropped at once, the whole load, and freeing a loaded catalogue;
// - the memory a loaded catalogue holds, beside the size of its JSON text.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "allocator.hpp"
#include "model/json/json.hpp"
#include "peer_products.hpp"
#include "store/catalog.hpp"
#include "store/stored_rows.hpp"
#include "support/sample_products.hpp"

namespace brovik {
namespace {

constexpr std::size_t kProducts = 50'000;

// The catalogue, and the data folder of the stores it opens: a store is reached only through
// it, so that no store is opened before the folder is the fixture's own.
class Fixture {
 public:
  Fixture() {
    std::string pattern = (std::filesystem::temp_directory_path() / "brovik-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) abort();
    folder_ = pattern;
    setenv("XDG_DATA_HOME", folder_.c_str(), 1);
    products = testing::sample_catalog(kProducts);
    for (const Product& p : products) payloads.push_back(json::to_json(p).value());
    std::size_t bytes = 0;
    for (const auto& s : payloads) bytes += s.size();
    payload_bytes = bytes;
  }
  ~Fixture() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  LocalStore open_or_die(std::uint64_t client) const {
    auto store = open_store(client, 1);
    if (!store) abort();
    return std::move(*store);
  }
  // A store holding the whole catalogue, for the benchmarks that read it.
  LocalStore loaded_store() const {
    auto store = open_or_die(1);
    if (!replace_catalog(store, products, 1)) abort();
    return store;
  }

  std::vector<Product> products;
  std::vector<std::string> payloads;
  std::size_t payload_bytes = 0;

 private:
  std::filesystem::path folder_;
};

const Fixture& fixture() {
  static const Fixture f;
  return f;
}

void run_sql(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) abort();
}

void set_counters(benchmark::State& state) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kProducts));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fixture().payload_bytes));
}

std::size_t heap_in_use() {
  const auto info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// ---- replacement ----

void BM_Replace_FloorInsert(benchmark::State& state) {
  auto& f = fixture();
  auto store = f.open_or_die(2);
  sqlite3* db = store.connection().get();
  sqlite3_stmt* insert = nullptr;
  if (sqlite3_prepare_v2(db, "INSERT INTO catalog(product_id,payload) VALUES (?1,?2)", -1, &insert, nullptr) !=
      SQLITE_OK)
    abort();
  for (auto _ : state) {
    run_sql(db, "BEGIN DEFERRED");
    run_sql(db, "DELETE FROM catalog");
    for (std::size_t i = 0; i < kProducts; ++i) {
      sqlite3_bind_int64(insert, 1, static_cast<sqlite3_int64>(f.products[i].id));
      sqlite3_bind_text(insert, 2, f.payloads[i].data(), static_cast<int>(f.payloads[i].size()), SQLITE_STATIC);
      if (sqlite3_step(insert) != SQLITE_DONE) abort();
      sqlite3_reset(insert);
    }
    run_sql(db, "COMMIT");
  }
  sqlite3_finalize(insert);
  set_counters(state);
}

void BM_Replace_ReplaceCatalog(benchmark::State& state) {
  auto& f = fixture();
  auto store = f.open_or_die(1);
  std::uint64_t time = 1'700'000'000;
  for (auto _ : state) {
    if (!replace_catalog(store, f.products, ++time)) abort();
  }
  set_counters(state);
}

// ---- load ----

// Every row's text in id order, handed to `on_row`.
template <class OnRow>
void read_rows(sqlite3_stmt* select, OnRow&& on_row) {
  while (sqlite3_step(select) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
    on_row(std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(select, 0))));
  }
  sqlite3_reset(select);
}

sqlite3_stmt* prepare_select(LocalStore& store) {
  sqlite3_stmt* select = nullptr;
  if (sqlite3_prepare_v2(store.connection().get(), "SELECT payload FROM catalog ORDER BY product_id", -1, &select,
                         nullptr) != SQLITE_OK)
    abort();
  return select;
}

// Step 1, and the floor: every row's text read, nothing else.
void BM_Load_1_ReadRows(benchmark::State& state) {
  auto store = fixture().loaded_store();
  sqlite3_stmt* select = prepare_select(store);
  for (auto _ : state) {
    std::size_t bytes = 0;
    read_rows(select, [&](std::string_view text) {
      benchmark::DoNotOptimize(text.data());
      bytes += text.size();
    });
    if (bytes != fixture().payload_bytes) abort();
  }
  sqlite3_finalize(select);
  set_counters(state);
}

// Step 2: the rows read through the cap as the load reads them.
void BM_Load_2_ReadThroughCap(benchmark::State& state) {
  auto store = fixture().loaded_store();
  for (auto _ : state) {
    auto stmt = prepare_bound(store.connection(), "SELECT payload FROM catalog ORDER BY product_id");
    std::size_t bytes = 0;
    auto walked = for_each_row(*stmt, [&](const sql::Statement& row) -> StoreResult<void> {
      const auto text = stored_json_text(row, 0, kMaxCatalogPayloadChars);
      if (!text) return fail(text.error());
      bytes += text->size();
      return {};
    });
    if (!walked || bytes != fixture().payload_bytes) abort();
  }
  set_counters(state);
}

// Step 3: and decoded, each product dropped at once.
void BM_Load_3_Decode(benchmark::State& state) {
  auto store = fixture().loaded_store();
  for (auto _ : state) {
    auto stmt = prepare_bound(store.connection(), "SELECT payload FROM catalog ORDER BY product_id");
    auto walked = for_each_row(*stmt, [&](const sql::Statement& row) -> StoreResult<void> {
      auto product = read_stored<Product>(row, 0, kMaxCatalogPayloadChars);
      if (!product) return fail(product.error());
      benchmark::DoNotOptimize(product->id);
      return {};
    });
    if (!walked) abort();
  }
  set_counters(state);
}

// Step 4: the whole load, which keeps the products; the previous result is freed in the
// timing, as the peers' are. Also the memory the products hold, against their JSON text.
void BM_Load_4_LoadCatalog(benchmark::State& state) {
  auto store = fixture().loaded_store();
  std::size_t held = 0;
  for (auto _ : state) {
    const std::size_t before = heap_in_use();
    auto loaded = load_catalog(store);
    if (!loaded || loaded->size() != kProducts) abort();
    held = heap_in_use() - before;
    benchmark::DoNotOptimize(loaded->data());
  }
  set_counters(state);
  state.counters["held_MB"] = static_cast<double>(held) / 1e6;
  state.counters["json_MB"] = static_cast<double>(fixture().payload_bytes) / 1e6;
  state.counters["held_per_json"] = static_cast<double>(held) / static_cast<double>(fixture().payload_bytes);
}

// Freeing what a load returned, alone.
void BM_Load_FreeCatalog(benchmark::State& state) {
  auto store = fixture().loaded_store();
  for (auto _ : state) {
    state.PauseTiming();
    auto loaded = load_catalog(store);
    if (!loaded) abort();
    state.ResumeTiming();
    loaded = std::vector<Product>();
  }
  set_counters(state);
}

// The peer: the rows read, each copied into a buffer with simdjson's padding after it, and
// built into products by On Demand.
void BM_Load_Peer_Simdjson(benchmark::State& state) {
  auto store = fixture().loaded_store();
  sqlite3_stmt* select = prepare_select(store);
  simdjson::ondemand::parser parser;
  std::string buffer;
  for (auto _ : state) {
    std::vector<Product> products;
    read_rows(select, [&](std::string_view text) {
      buffer.reserve(text.size() + simdjson::SIMDJSON_PADDING);
      buffer.assign(text);
      if (!peers::sj_read(parser, simdjson::padded_string_view(buffer.data(), text.size(), buffer.capacity()),
                          products.emplace_back()))
        abort();
    });
    if (products.size() != kProducts) abort();
    benchmark::DoNotOptimize(products.data());
  }
  sqlite3_finalize(select);
  set_counters(state);
  state.SetLabel(std::string(simdjson::builtin_implementation()->name()));
}

// The peer: the rows read and parsed into RapidJSON documents, then built into products.
void BM_Load_Peer_RapidJson(benchmark::State& state) {
  auto store = fixture().loaded_store();
  sqlite3_stmt* select = prepare_select(store);
  for (auto _ : state) {
    std::vector<Product> products;
    rapidjson::Document doc;
    read_rows(select, [&](std::string_view text) {
      if (!peers::rj_read(doc, text, products.emplace_back())) abort();
    });
    if (products.size() != kProducts) abort();
    benchmark::DoNotOptimize(products.data());
  }
  sqlite3_finalize(select);
  set_counters(state);
}

BENCHMARK(BM_Replace_FloorInsert)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Replace_ReplaceCatalog)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Load_1_ReadRows)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Load_2_ReadThroughCap)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Load_3_Decode)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Load_4_LoadCatalog)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Load_FreeCatalog)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Load_Peer_Simdjson)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Load_Peer_RapidJson)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace brovik
