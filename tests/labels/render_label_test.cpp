// Real renders: the parent starts this test program as the "--render-label" child, which
// shows the embedded page in WebKitGTK on the test's own Xvfb. Each template is a test of
// its own, so that ctest runs them side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "labels/render_job.hpp"
#include "labels/template_checks.hpp"
#include "model/json/json.hpp"
#include "support/pdf_check.hpp"

namespace brovik::labels {
namespace {

using json::JsonValue;

Product long_named_tee() {
  Product p;
  p.id = 101;
  p.name = "Футболка мужская «Север», хлопок, с длинным названием для переноса строк";
  p.article = "FT-2041";
  p.barcodes = {"4607001234562"};
  p.reference_price_minor = 199000;
  p.details.category_id = 12;
  p.details.family_id = 3;
  p.details.variant_group_id = 7;
  p.details.size = "48";
  p.details.color = "тёмно-синий";
  p.details.attributes = {{"Бренд", "Бровик"}, {"Состав", "хлопок 100%"}, {"Категория", "Футболки"}};
  return p;
}

JsonValue from_text(const std::string& text) { return json::from_json_text<JsonValue>(text).value(); }

LabelTemplate from_json(std::string_view text) {
  return label_template_from_value(json::from_json_text<JsonValue>(text).value()).value();
}

struct RenderCase {
  const char* name;
  const char* template_json;  // nullptr: the built-in template
  std::vector<std::string> barcodes;
  bool data_matrix = false;
  friend void PrintTo(const RenderCase& c, std::ostream* os) { *os << c.name; }
};

// A price tag: Roboto and Times, "₽", the EAC icon, a QR code and a printer-sized EAN-13.
constexpr const char* kPriceTag = R"({"id":11,"name":"Ценник","width":58,"height":40,"version":1,"type":"PRODUCT",
 "categories":[{"categoryId":12}],"elements":[
 {"type":"TEXT","row":1,"align":"LEFT","text":"${product.view.model.brand.name}","params":"{\"textFont\":\"Roboto\",\"textSize\":9,\"bold\":true,\"width\":100}"},
 {"type":"TEXT","row":2,"align":"LEFT","text":"${product.name}","params":"{\"textFont\":\"Roboto\",\"textSize\":8,\"wordWrap\":true,\"maxLines\":2,\"width\":100}"},
 {"type":"TEXT","row":3,"align":"LEFT","text":"${product.price} ₽","params":"{\"textFont\":\"Times New Roman\",\"textSize\":13,\"bold\":true}"},
 {"type":"IMAGE","row":3,"align":"RIGHT","text":"","params":"{\"icon\":\"EAC\",\"width\":16,\"height\":14}"},
 {"type":"BARCODE","row":5,"align":"LEFT","text":"https://brovik.example/p/${product.id}","params":"{\"type\":\"qrcode\",\"scale\":2,\"position\":{\"x\":104,\"y\":2}}"},
 {"type":"BARCODE","row":5,"align":"LEFT","text":"${product.barcode}","params":"{\"type\":\"ean13\",\"height\":9,\"includeText\":true,\"textSize\":7,\"linearBarcode\":{\"version\":1,\"dpi\":300,\"moduleDots\":4},\"position\":{\"x\":4,\"y\":62}}"}]})";

// A sewn-in clothing label: a translated heading, care symbols, a line, a Code 128 of the
// article, today's date, a repeated text.
constexpr const char* kClothing = R"({"name":"Вшивной ярлык","width":70,"height":100,"elements":[
 {"type":"TEXT","row":1,"align":"LEFT","text":"i18n:label_text.composition","params":"{\"textFont\":\"Georgia\",\"textSize\":9,\"bold\":true}"},
 {"type":"TEXT","row":2,"align":"LEFT","text":"${product.view.model.materials}","params":"{\"textFont\":\"Georgia\",\"textSize\":9}"},
 {"type":"LAUNDRY","row":3,"align":"LEFT","text":"washing_30, bleach_no_hlor, iron2, dry_clean_f, tumble_drying_low","params":"{\"onlyIcons\":true,\"width\":22,\"height\":22,\"horizontal\":true,\"innerMarginTop\":4}"},
 {"type":"TEXT","row":4,"align":"LEFT","text":"Цвет: ${product.view.color}, размер ${product.size}","params":"{\"textFont\":\"Tahoma\",\"textSize\":9,\"wordWrap\":true}"},
 {"type":"REPEATED_TEXT","row":5,"align":"LEFT","text":"${product.size}","params":"{\"position\":{\"x\":150,\"y\":110},\"repeat\":{\"version\":1,\"layout\":\"single\",\"gap\":0,\"itemHeight\":10}}"},
 {"type":"LINE","row":6,"align":"LEFT","text":"","params":"{\"width\":170,\"height\":1,\"position\":{\"x\":14,\"y\":150}}"},
 {"type":"BARCODE","row":7,"align":"LEFT","text":"${product.article}","params":"{\"type\":\"code128\",\"height\":12,\"scale\":1,\"includeText\":true,\"textSize\":9,\"position\":{\"x\":40,\"y\":160}}"},
 {"type":"TEXT","row":8,"align":"LEFT","text":"Дата печати: ${todayDate()}","params":"{\"textFont\":\"Courier\",\"textSize\":7,\"width\":170,\"position\":{\"x\":14,\"y\":255}}"}]})";

// A box label: a long name shrunk to its width, a Data Matrix, a GS1 Data Matrix, an EAN-8 and
// an icon drawn from SVG (an SVG image drawn to the page's canvas must not taint it).
constexpr const char* kBox = R"({"name":"Короб","width":100,"height":70,"elements":[
 {"type":"TEXT","row":1,"align":"CENTER","text":"${product.name} — ${product.view.model.category.name}","params":"{\"textFont\":\"Comic Sans MS\",\"shrinkToFit\":true,\"width\":270,\"textSize\":12}"},
 {"type":"TEXT","row":2,"align":"LEFT","text":"${product.name}","params":"{\"textFont\":\"Palatino Linotype\",\"textSize\":10,\"wordWrap\":true,\"maxLines\":3,\"width\":270}"},
 {"type":"BARCODE","row":3,"align":"LEFT","text":"BRV-${product.article}-${product.size}","params":"{\"type\":\"datamatrix\",\"scale\":2,\"position\":{\"x\":10,\"y\":95}}"},
 {"type":"BARCODE","row":3,"align":"LEFT","text":"(01)04607001234562(21)A1B2","params":"{\"type\":\"gs1datamatrix\",\"scale\":2,\"position\":{\"x\":90,\"y\":95}}"},
 {"type":"BARCODE","row":3,"align":"LEFT","text":"96385074","params":"{\"type\":\"ean8\",\"height\":12,\"scale\":1,\"includeText\":true,\"position\":{\"x\":180,\"y\":100}}"},
 {"type":"IMAGE","row":4,"align":"RIGHT","text":"","params":"{\"icon\":\"CALENDAR_CLOCK\",\"width\":20,\"height\":22}"}]})";

class RenderedLabel : public ::testing::TestWithParam<RenderCase> {};

TEST_P(RenderedLabel, IsOnePageOfTheTemplatesSizeWithBarcodesThatDecode) {
  const RenderCase& c = GetParam();
  const LabelTemplate t = c.template_json == nullptr ? default_label_template() : from_json(c.template_json);
  ASSERT_TRUE(validate_label_template(t).has_value());
  auto pdf = render_label(t, long_named_tee());
  ASSERT_TRUE(pdf.has_value()) << pdf.error().display();
  EXPECT_LE(pdf->size(), 6'291'456u);

  const auto facts = testing::pdf_facts(*pdf);
  EXPECT_EQ(facts.pages, 1);
  EXPECT_NEAR(facts.width, t.width * 72 / 25.4, 0.01);
  EXPECT_NEAR(facts.height, t.height * 72 / 25.4, 0.01);

  std::vector<std::string> found = testing::decoded_barcodes(*pdf, c.data_matrix);
  for (const std::string& wanted : c.barcodes) {
    const bool decoded = std::any_of(found.begin(), found.end(), [&](const std::string& f) { return f.find(wanted) != std::string::npos; });
    EXPECT_TRUE(decoded) << wanted << " not among " << ::testing::PrintToString(found);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Templates, RenderedLabel,
    ::testing::Values(RenderCase{"BuiltIn", nullptr, {"4607001234562"}},
                      RenderCase{"PriceTag", kPriceTag, {"https://brovik.example/p/101", "4607001234562"}},
                      RenderCase{"Clothing", kClothing, {"FT-2041"}},
                      RenderCase{"Box", kBox, {"BRV-FT-2041-48", "04607001234562", "96385074"}, true}),
    [](const ::testing::TestParamInfo<RenderCase>& info) { return std::string(info.param.name); });

// A shrunk text is measured as the PDF sets it: each line keeps all its words, in every family
// (the web engine's canvas reads some fonts narrower than the fonts' own advance widths).
TEST(RenderedLabelText, AShrunkLineKeepsAllItsWords) {
  struct Line {
    const char* family;
    bool bold;
    const char* text;
  };
  const Line lines[] = {
      {"Arial", false, "Шерсть 80% полиамид 20% подкладка вискоза"},
      {"Roboto", true, "Футболка мужская «Север», хлопок"},
      {"Times New Roman", false, "Платье вечернее, тёмно-синий, р. 48"},
      {"Georgia", false, "Состав: хлопок 95%, эластан 5%"},
      {"Palatino Linotype", false, "Куртка демисезонная на молнии"},
      {"Comic Sans MS", false, "Шапка вязаная, шерсть 50%"},
      {"Courier", false, "Арт. FT-2041, размер 48/50"},
      {"Tahoma", false, "Носки хлопковые, 3 пары"},
  };
  JsonValue::Array elements;
  int y = 10;
  for (const Line& line : lines) {
    const std::string params = R"({"textFont":")" + std::string(line.family) + R"(","bold":)" +
                               (line.bold ? "true" : "false") +
                               R"(,"textSize":16,"shrinkToFit":true,"width":120,"position":{"x":10,"y":)" +
                               std::to_string(y) + "}}";
    elements.push_back(from_text(R"({"type":"TEXT","row":1,"align":"LEFT","text":)" +
                                 json::to_json(JsonValue(std::string(line.text))).value() +
                                 R"(,"params":)" + json::to_json(JsonValue(params)).value() + "}"));
    y += 22;
  }
  LabelTemplate t = from_json(R"({"name":"Состав","width":70,"height":70,"elements":[]})");
  t.elements = std::move(elements);
  auto pdf = render_label(t, long_named_tee());
  ASSERT_TRUE(pdf.has_value()) << pdf.error().display();
  const std::vector<std::string> text = testing::pdf_text_lines(*pdf);
  for (const Line& line : lines)
    EXPECT_NE(std::find(text.begin(), text.end(), line.text), text.end())
        << line.family << ": " << line.text << " not a line of " << ::testing::PrintToString(text);
}

// The dark runs of a pixel row (darker than mid-grey, side by side) as [first, last] modules
// of a grid from `origin` pixels with `module` pixels a module.
std::vector<std::vector<std::int64_t>> dark_runs(const std::vector<unsigned char>& row, double origin, double module) {
  std::vector<std::vector<std::int64_t>> runs;
  const auto to_module = [&](std::size_t x) { return std::llround((static_cast<double>(x) - origin) / module); };
  std::size_t start = 0;
  bool in_run = false;
  for (std::size_t x = 0; x <= row.size(); ++x) {
    const bool dark = x < row.size() && row[x] < 128;
    if (dark && !in_run) start = x;
    if (!dark && in_run) runs.push_back({to_module(start), to_module(x) - 1});
    in_run = dark;
  }
  return runs;
}

double real(const JsonValue& value) {
  const json::JsonNumber& n = *value.number();
  return n.cls == json::JsonNumber::Class::Float ? n.f : static_cast<double>(n.u);
}

std::vector<std::int64_t> integers(const JsonValue& value) {
  std::vector<std::int64_t> out;
  for (const JsonValue& n : *value.array()) out.push_back(static_cast<std::int64_t>(n.number()->u));
  return out;
}

// The EAC icon at its natural 65 × 56 points at (20, 20), read back from the PDF at 4 pixels
// a point: the rows of tests/labels/eac_mark.json, which the page's own test reads from the
// built image, show the mark's letters.
TEST(RenderedLabelMarks, TheEacMarkShowsItsLetters) {
  const LabelTemplate t = from_json(R"({"name":"EAC","width":40,"height":30,"elements":[
   {"type":"IMAGE","row":1,"align":"LEFT","text":"","params":"{\"icon\":\"EAC\",\"position\":{\"x\":20,\"y\":20}}"}]})");
  auto pdf = render_label(t, long_named_tee());
  ASSERT_TRUE(pdf.has_value()) << pdf.error().display();

  const auto file = std::filesystem::path(__FILE__).parent_path() / "eac_mark.json";
  std::stringstream text;
  text << std::ifstream(file, std::ios::binary).rdbuf();
  const JsonValue mark = json::from_json_text<JsonValue>(text.str()).value();
  const auto& fields = *mark.object();
  const auto number = [&](const char* key) { return real(fields.at(key)); };
  constexpr double kPixelsPerPoint = 4;
  const double origin = (20 + number("x")) * kPixelsPerPoint;
  const double module = number("module") * kPixelsPerPoint;

  const auto page = testing::grey_page(*pdf, 288);
  ASSERT_FALSE(page.empty());
  for (const JsonValue& entry : *fields.at("rows").array()) {
    const auto& row = *entry.object();
    const double module_row = real(row.at("row"));
    const auto y = static_cast<std::size_t>((20 + number("y") + (module_row + 0.5) * number("module")) * kPixelsPerPoint);
    ASSERT_LT(y, page.size());
    std::vector<std::vector<std::int64_t>> wanted;
    for (const JsonValue& run : *row.at("runs").array()) wanted.push_back(integers(run));
    EXPECT_EQ(dark_runs(page[y], origin, module), wanted) << "module row " << module_row;
  }
}

}  // namespace
}  // namespace brovik::labels
