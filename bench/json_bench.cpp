// The byte reader building a page of Product records against simdjson's On Demand front end
// and RapidJSON's document building the same records from the same bytes, and the writer
// against RapidJSON's writer.
#include <benchmark/benchmark.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdlib>

#include "allocator.hpp"
#include "model/json/json.hpp"
#include "peer_products.hpp"
#include "support/sample_products.hpp"

namespace {

const std::vector<brovik::Product>& page() {
  static const auto products = brovik::testing::sample_catalog(1000);
  return products;
}

const std::string& page_text() {
  static const std::string text = brovik::json::to_json(page()).value();
  return text;
}

void BM_ReadProducts_ByteReader(benchmark::State& state) {
  const std::string& text = page_text();
  for (auto _ : state) {
    auto products = brovik::json::from_json_bytes<std::vector<brovik::Product>>(text);
    if (!products) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(products);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadProducts_ByteReader);

void BM_ReadProducts_TextReader(benchmark::State& state) {
  const std::string& text = page_text();
  for (auto _ : state) {
    auto products = brovik::json::from_json_text<std::vector<brovik::Product>>(text);
    benchmark::DoNotOptimize(products);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadProducts_TextReader);

// simdjson reads from a buffer with room after the text; the page is copied into one once.
const simdjson::padded_string& padded_page() {
  static const simdjson::padded_string text(page_text());
  return text;
}

// The peers build exactly the records the byte reader builds, or the comparison means nothing.
template <class Read>
void expect_page(Read&& read) {
  std::vector<brovik::Product> products;
  if (!read(products) || products != page()) std::abort();
}

void BM_ReadProducts_SimdjsonOnDemand(benchmark::State& state) {
  simdjson::ondemand::parser parser;
  const auto& text = padded_page();
  expect_page([&](std::vector<brovik::Product>& out) { return brovik::peers::sj_read(parser, text, out); });
  for (auto _ : state) {
    std::vector<brovik::Product> products;
    if (!brovik::peers::sj_read(parser, text, products)) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(products);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  // Which of its kernels the library runs with the project's flags.
  state.SetLabel(std::string(simdjson::builtin_implementation()->name()));
}
BENCHMARK(BM_ReadProducts_SimdjsonOnDemand);

void BM_ReadProducts_RapidJsonDocument(benchmark::State& state) {
  const std::string& text = page_text();
  expect_page([&](std::vector<brovik::Product>& out) {
    rapidjson::Document doc;
    return brovik::peers::rj_read(doc, text, out);
  });
  for (auto _ : state) {
    rapidjson::Document doc;
    std::vector<brovik::Product> products;
    if (!brovik::peers::rj_read(doc, text, products)) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(products);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadProducts_RapidJsonDocument);

void BM_ParseDocument_RapidJson(benchmark::State& state) {
  const std::string& text = page_text();
  for (auto _ : state) {
    rapidjson::Document doc;
    // Validating UTF-8 as the byte reader does.
    doc.Parse<rapidjson::kParseValidateEncodingFlag>(text.data(), text.size());
    if (doc.HasParseError()) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseDocument_RapidJson);

void BM_WriteProducts(benchmark::State& state) {
  for (auto _ : state) {
    auto text = brovik::json::to_json(page());
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page_text().size()));
}
BENCHMARK(BM_WriteProducts);

void BM_WriteDocument_RapidJson(benchmark::State& state) {
  rapidjson::Document doc;
  doc.Parse(page_text().data(), page_text().size());
  for (auto _ : state) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    doc.Accept(writer);
    benchmark::DoNotOptimize(buffer.GetString());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page_text().size()));
}
BENCHMARK(BM_WriteDocument_RapidJson);

}  // namespace
