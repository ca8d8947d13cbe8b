// The catalogue's replacement and load against a floor: bare SQLite inserting and reading
// the same JSON rows in one transaction, on a store file opened the same way.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "model/json/json.hpp"
#include "store/catalog.hpp"
#include "support/sample_products.hpp"

namespace brovik {
namespace {

constexpr std::size_t kProducts = 50'000;

struct Fixture {
  Fixture() {
    std::string pattern = (std::filesystem::temp_directory_path() / "brovik-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) abort();
    folder = pattern;
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    products = testing::sample_catalog(kProducts);
    for (const Product& p : products) payloads.push_back(json::to_json(p).value());
    std::size_t bytes = 0;
    for (const auto& s : payloads) bytes += s.size();
    payload_bytes = bytes;
  }
  ~Fixture() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  std::filesystem::path folder;
  std::vector<Product> products;
  std::vector<std::string> payloads;
  std::size_t payload_bytes = 0;
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

LocalStore open_or_die(std::uint64_t client) {
  auto store = open_store(client, 1);
  if (!store) abort();
  return std::move(*store);
}

void run_sql(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) abort();
}

void set_counters(benchmark::State& state) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kProducts));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fixture().payload_bytes));
}

void BM_ReplaceCatalog(benchmark::State& state) {
  auto& f = fixture();
  auto store = open_or_die(1);
  std::uint64_t time = 1'700'000'000;
  for (auto _ : state) {
    if (!replace_catalog(store, f.products, ++time)) abort();
  }
  set_counters(state);
}

void BM_LoadCatalog(benchmark::State& state) {
  auto& f = fixture();
  auto store = open_or_die(1);
  if (!replace_catalog(store, f.products, 1)) abort();
  for (auto _ : state) {
    auto loaded = load_catalog(store);
    if (!loaded || loaded->size() != kProducts) abort();
    benchmark::DoNotOptimize(loaded->data());
  }
  set_counters(state);
}

// The floor: the same rows, already written as JSON, replaced in one transaction.
void BM_FloorInsert(benchmark::State& state) {
  auto& f = fixture();
  auto store = open_or_die(2);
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

// The floor: every row's text read in id order, nothing parsed.
void BM_FloorRead(benchmark::State& state) {
  auto& f = fixture();
  auto store = open_or_die(2);
  if (!replace_catalog(store, f.products, 1)) abort();
  sqlite3* db = store.connection().get();
  sqlite3_stmt* select = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT payload FROM catalog ORDER BY product_id", -1, &select, nullptr) != SQLITE_OK)
    abort();
  for (auto _ : state) {
    std::size_t bytes = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_text(select, 0));
      bytes += static_cast<std::size_t>(sqlite3_column_bytes(select, 0));
    }
    sqlite3_reset(select);
    if (bytes != f.payload_bytes) abort();
  }
  sqlite3_finalize(select);
  set_counters(state);
}

BENCHMARK(BM_FloorInsert)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReplaceCatalog)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FloorRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadCatalog)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace brovik
