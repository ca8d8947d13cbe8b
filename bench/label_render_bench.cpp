// A product label from the executable's start to the PDF's bytes: the print worker's render
// command as the cashier waits for it. The program is also the "--render-label" child that
// its renders start. Without a DISPLAY it starts an Xvfb of its own.
//
// Where the time goes, from the differences of the stages a job can stop at:
//   BM_ProcessStart      the child refusing its job before any window: process start alone
//   BM_PageStart         the page refusing the job as it takes it: GTK, the web process, the
//                        page's 1.8 MB script
//   BM_PageFonts         refusing it after the fonts of the realistic label are loaded (Arial,
//                        Roboto and its bold face, Times New Roman): + fonts
//   BM_RenderLabel       the whole label: + drawing, barcodes and pdfmake
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "labels/render_job.hpp"
#include "labels/template_checks.hpp"
#include "model/json/json.hpp"

#include "own_display.hpp"
namespace {

using brovik::json::JsonValue;

brovik::Product product() {
  brovik::Product p;
  p.id = 101;
  p.name = "Футболка мужская «Север», хлопок";
  p.article = "FT-2041";
  p.barcodes = {"4607001234562"};
  p.reference_price_minor = 199000;
  p.details.category_id = 12;
  p.details.size = "48";
  p.details.color = "тёмно-синий";
  p.details.attributes = {{"Бренд", "Бровик"}, {"Состав", "хлопок 100%"}};
  return p;
}

// Text in two fonts, an EAN-13, a QR code, the care symbols as a table, an icon.
brovik::labels::LabelTemplate realistic_label() {
  constexpr std::string_view kTemplate = R"({"name":"Ценник","width":58,"height":60,"elements":[
 {"type":"TEXT","row":1,"align":"LEFT","text":"${product.view.model.brand.name}","params":"{\"textFont\":\"Roboto\",\"textSize\":9,\"bold\":true}"},
 {"type":"TEXT","row":2,"align":"LEFT","text":"${product.name}","params":"{\"textFont\":\"Arial\",\"textSize\":8,\"wordWrap\":true,\"maxLines\":2}"},
 {"type":"TEXT","row":3,"align":"LEFT","text":"${product.price} ₽","params":"{\"textFont\":\"Times New Roman\",\"textSize\":13,\"bold\":true}"},
 {"type":"IMAGE","row":3,"align":"RIGHT","text":"","params":"{\"icon\":\"EAC\",\"width\":16,\"height\":14}"},
 {"type":"LAUNDRY","row":4,"align":"LEFT","text":"washing_30, bleach_no_hlor, iron2","params":"{\"onlyIcons\":true,\"width\":16,\"height\":16}"},
 {"type":"BARCODE","row":5,"align":"LEFT","text":"https://brovik.example/p/${product.id}","params":"{\"type\":\"qrcode\",\"scale\":2,\"position\":{\"x\":104,\"y\":2}}"},
 {"type":"BARCODE","row":6,"align":"CENTER","text":"${product.barcode}","params":"{\"type\":\"ean13\",\"height\":9,\"includeText\":true,\"textSize\":7}"}]})";
  return brovik::labels::label_template_from_value(brovik::json::from_json_text<JsonValue>(kTemplate).value()).value();
}

const std::string kSession(64, 'a');

std::string job_with_elements(std::string_view elements) {
  return R"({"session":")" + kSession + R"(","label":{"width":58,"height":40,"imageWidth":164.4,"imageHeight":113.4,"elements":)" +
         std::string(elements) + R"(},"data":{"product":{"name":"x"}}})";
}

void run_child(benchmark::State& state, const std::string& job) {
  const auto exe = brovik::platform::own_executable().value();
  for (auto _ : state) {
    const auto ran = brovik::testing::run_program(exe, {"--render-label"}, job);
    benchmark::DoNotOptimize(ran.output.data());
  }
}

void BM_ProcessStart(benchmark::State& state) { run_child(state, "{}"); }

void BM_PageStart(benchmark::State& state) { run_child(state, job_with_elements("[]")); }

// The last element names a family outside the table, which the checks after the fonts refuse.
void BM_PageFonts(benchmark::State& state) {
  run_child(state, job_with_elements(R"([{"type":"TEXT","row":1,"text":"","params":"{\"textFont\":\"Roboto\"}"},)"
                                     R"({"type":"TEXT","row":2,"text":"","params":"{\"textFont\":\"Times New Roman\"}"},)"
                                     R"({"type":"TEXT","row":3,"text":"","params":"{\"textFont\":\"Verdana\"}"}])"));
}

void BM_RenderLabel(benchmark::State& state) {
  const auto label = realistic_label();
  const auto p = product();
  for (auto _ : state) {
    auto pdf = brovik::labels::render_label(label, p);
    if (!pdf) state.SkipWithError("the label did not render");
    benchmark::DoNotOptimize(pdf);
  }
}

#define BROVIK_CHILD_BENCH(name) \
  BENCHMARK(name)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)
BROVIK_CHILD_BENCH(BM_ProcessStart);
BROVIK_CHILD_BENCH(BM_PageStart);
BROVIK_CHILD_BENCH(BM_PageFonts);
BROVIK_CHILD_BENCH(BM_RenderLabel);

}  // namespace

int main(int argc, char** argv) { return brovik::bench::render_bench_main(argc, argv); }
