#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "base/texts.hpp"
#include "labels/template_checks.hpp"
#include "labels/texts.hpp"
#include "model/json/json.hpp"

namespace brovik::labels {

struct PlaceholderCase {
  std::string name;
  std::string text;
  bool accepted = false;
  bool drawn = false;  // the page's verdict on the text as a condition; the checks leave conditions alone
};

}  // namespace brovik::labels

template <>
struct brovik::json::RecordSpec<brovik::labels::PlaceholderCase> {
  static constexpr std::string_view name = "PlaceholderCase";
  static constexpr UnknownKeys unknown = UnknownKeys::Reject;
  static constexpr auto fields = std::tuple{
      required("name", &labels::PlaceholderCase::name),
      required("text", &labels::PlaceholderCase::text),
      required("accepted", &labels::PlaceholderCase::accepted),
      required("drawn", &labels::PlaceholderCase::drawn),
  };
};

namespace brovik::labels {
namespace {

using json::JsonValue;

JsonValue value_of(std::string_view text) { return json::from_json_text<JsonValue>(text).value(); }

const SignInError kUnsupported = SignInError::message(text::label_template_unsupported);
const SignInError kFormat = SignInError::unsupported_format();

// One element whose params text is `params`; the rest is a valid TEXT.
JsonValue text_element(std::string_view params, std::string_view text = "${product.name}") {
  JsonValue::Object e = *value_of(R"({"type":"TEXT","row":1,"align":"LEFT"})").object();
  e["params"] = JsonValue(std::string(params));
  e["text"] = JsonValue(std::string(text));
  return JsonValue(std::move(e));
}

// A valid TEXT whose condition is `condition`.
JsonValue conditioned_element(std::string_view condition) {
  JsonValue::Object e = *text_element("{}").object();
  e["condition"] = JsonValue(std::string(condition));
  return JsonValue(std::move(e));
}

LabelTemplate with_elements(std::vector<JsonValue> elements) {
  LabelTemplate t;
  t.name = "Ценник";
  t.width = 58;
  t.height = 40;
  t.elements = std::move(elements);
  return t;
}

std::optional<SignInError> failure_of(const LabelTemplate& t) {
  auto checked = validate_label_template(t);
  if (checked) return std::nullopt;
  return checked.error();
}

TEST(LabelTemplateChecks, SizeNameAndElementCount) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::string_view name;
    double width, height;
    std::size_t elements, name_bytes;
    bool ok;
  };
  const Case cases[] = {
      {"smallest", 10, 10, 1, 0, true},        {"largest", 210, 297, 128, 512, true},
      {"too narrow", 9.99, 40, 1, 0, false},   {"too wide", 210.01, 40, 1, 0, false},
      {"too low", 58, 9.99, 1, 0, false},      {"too high", 58, 297.01, 1, 0, false},
      {"width NaN", nan, 40, 1, 0, false},     {"height infinite", 58, inf, 1, 0, false},
      {"no element", 58, 40, 0, 0, false},     {"129 elements", 58, 40, 129, 0, false},
      {"name of 513 bytes", 58, 40, 1, 513, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LabelTemplate t = with_elements(std::vector<JsonValue>(c.elements, text_element("{}")));
    t.name = std::string(c.name_bytes, 'n');
    t.width = c.width;
    t.height = c.height;
    EXPECT_EQ(failure_of(t), c.ok ? std::nullopt : std::optional(kUnsupported));
  }
}

TEST(LabelTemplateChecks, Elements) {
  const std::string text_16384(16'384, 't');
  const std::string params_8192 = R"({"x":")" + std::string(8'192 - 8, 'p') + R"("})";
  struct Case {
    std::string name;
    std::string element;
    std::optional<SignInError> failure;
  };
  const Case cases[] = {
      {"each type", R"({"type":"REPEATED_TEXT","text":"","row":128,"params":"{}"})", std::nullopt},
      {"type in lower case", R"({"type":"text","text":"","row":1,"params":"{}"})", kUnsupported},
      {"type of a table column", R"({"type":"TABLE_COLUMN","text":"","row":1,"params":"{}"})", kUnsupported},
      {"type missing", R"({"text":"","row":1,"params":"{}"})", kUnsupported},
      {"not an object", R"(["TEXT","",1,"{}"])", kUnsupported},
      {"text missing", R"({"type":"LINE","row":1,"params":"{}"})", kUnsupported},
      {"text of 16384 bytes", R"({"type":"TEXT","text":")" + text_16384 + R"(","row":1,"params":"{}"})", std::nullopt},
      {"text of 16385 bytes", R"({"type":"TEXT","text":")" + text_16384 + R"(x","row":1,"params":"{}"})", kUnsupported},
      {"row 1.0", R"({"type":"TEXT","text":"","row":1.0,"params":"{}"})", kUnsupported},
      {"row 0", R"({"type":"TEXT","text":"","row":0,"params":"{}"})", kUnsupported},
      {"row 129", R"({"type":"TEXT","text":"","row":129,"params":"{}"})", kUnsupported},
      {"row as a text", R"({"type":"TEXT","text":"","row":"1","params":"{}"})", kUnsupported},
      {"params missing", R"({"type":"TEXT","text":"","row":1})", kUnsupported},
      {"params as an object", R"({"type":"TEXT","text":"","row":1,"params":{}})", kUnsupported},
      {"params of 8192 bytes", R"({"type":"TEXT","text":"","row":1,"params":)" + json::to_json(params_8192).value() + "}",
       std::nullopt},
      {"params of 8193 bytes",
       R"({"type":"TEXT","text":"","row":1,"params":)" + json::to_json(params_8192 + " ").value() + "}", kUnsupported},
      {"params an array", R"({"type":"TEXT","text":"","row":1,"params":"[]"})", kUnsupported},
      {"params a lone brace", R"({"type":"TEXT","text":"","row":1,"params":"{"})", kFormat},
      {"a placeholder outside the grammar", R"({"type":"TEXT","text":"${a-b}","row":1,"params":"{}"})", kUnsupported},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(failure_of(with_elements({value_of(c.element)})), c.failure);
  }
}

TEST(LabelTemplateChecks, NumericParamsAndRepeat) {
  struct Case {
    std::string_view name, params;
    bool ok;
  };
  const Case cases[] = {
      {"text 12.5", R"({"textSize":"12.5"})", true},
      {"text abc", R"({"textSize":"abc"})", false},
      {"true", R"({"textSize":true})", false},
      {"null", R"({"textSize":null})", true},
      {"-1", R"({"textSize":-1})", false},
      {"2048", R"({"textSize":2048})", true},
      {"2048.5", R"({"textSize":2048.5})", false},
      {"text with an exponent", R"({"scale":"2e3"})", true},
      {"text with a sign", R"({"scale":"+1.5"})", true},
      {"text with a blank", R"({"scale":" 1"})", false},
      {"text infinity", R"({"scale":"inf"})", false},
      {"text NaN", R"({"scale":"NaN"})", false},
      {"an object", R"({"maxLines":{}})", false},
      {"each key is read", R"({"width":1,"height":1,"scaleX":1,"scaleY":1,"textScaleX":3000})", false},
      {"unchecked keys pass", R"({"textFont":1,"wordWrap":"x","type":[]})", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(validate_label_template(with_elements({text_element(c.params)})).has_value(), c.ok);
  }
  // "repeat" counts its compact JSON text: an array of 2,048 bytes passes, one more byte fails.
  const auto repeat = [](std::size_t bytes) {  // ["xx...x"] is bytes long
    return R"({"repeat":[")" + std::string(bytes - 4, 'x') + R"("]})";
  };
  EXPECT_TRUE(validate_label_template(with_elements({text_element(repeat(2'048))})).has_value());
  EXPECT_EQ(failure_of(with_elements({text_element(repeat(2'049))})), kUnsupported);
}

TEST(LabelTemplateChecks, TheWholeTemplateIsCappedWhenWritten) {
  // Each element's text is 16,000 bytes; eight of them pass, nine exceed 131,072 bytes.
  const std::string long_text(16'000, 'x');
  EXPECT_TRUE(validate_label_template(with_elements(std::vector<JsonValue>(8, text_element("{}", long_text)))).has_value());
  EXPECT_EQ(failure_of(with_elements(std::vector<JsonValue>(9, text_element("{}", long_text)))), kUnsupported);
}

std::vector<PlaceholderCase> placeholder_cases() {
  const auto file = std::filesystem::path(__FILE__).parent_path() / "placeholder_cases.json";
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  auto cases = json::from_json_bytes<std::vector<PlaceholderCase>>(text.str());
  if (!cases) {
    ADD_FAILURE() << file << ":" << cases.error().line << ":" << cases.error().column << ": " << cases.error().message;
    return {};
  }
  return std::move(*cases);
}

// The same table runs through the page's own check (tests/labels/page/placeholder_agreement).
TEST(LabelTemplateChecks, PlaceholdersFollowThePagesGrammar) {
  const auto cases = placeholder_cases();
  ASSERT_GT(cases.size(), 20u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(placeholders_follow_grammar(c.text), c.accepted);
    EXPECT_EQ(validate_label_template(with_elements({text_element("{}", c.text)})).has_value(), c.accepted);
    // The page judges a condition as it draws (the table's "drawn"); the checks pass every one.
    EXPECT_TRUE(validate_label_template(with_elements({conditioned_element(c.text)})).has_value());
  }
}

TEST(LabelTemplateCategories, MatchRules) {
  Product in_5;
  in_5.details.category_id = 5;
  Product in_6;
  in_6.details.category_id = 6;
  const Product without;
  struct Case {
    std::string_view name, categories;
    bool matches_5, matches_6, matches_without;
  };
  const Case cases[] = {
      {"empty list", "[]", true, true, true},
      {"categoryId 5", R"([{"categoryId":5}])", true, false, false},
      {"id 5", R"([{"id":5}])", true, false, false},
      {"categoryId wins over id", R"([{"categoryId":6,"id":5}])", false, true, false},
      {"categoryId not a number hides id", R"([{"categoryId":"5","id":5}])", false, false, true},
      {"neither key", R"([{"name":"Футболки"}])", false, false, true},
      {"empty object", R"([{}])", false, false, true},
      {"a bare number", "[5]", false, false, true},
      {"negative", R"([{"id":-5}])", false, false, true},
      {"fractional", R"([{"id":5.0}])", false, false, true},
      {"second entry", R"([{"id":7},{"categoryId":6}])", false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LabelTemplate t = default_label_template();
    t.categories = *value_of(c.categories).array();
    EXPECT_EQ(template_matches_category(t, in_5), c.matches_5);
    EXPECT_EQ(template_matches_category(t, in_6), c.matches_6);
    EXPECT_EQ(template_matches_category(t, without), c.matches_without);
  }
}

TEST(DefaultLabelTemplate, IsTheSameBytesOnEveryCallAndPassesTheChecks) {
  const LabelTemplate t = default_label_template();
  EXPECT_EQ(t, default_label_template());
  EXPECT_TRUE(validate_label_template(t).has_value());
  EXPECT_EQ(
      serialize_label_template(t).value(),
      R"({"id":null,"name":"Розница · товар, цена и штрихкод","width":58.0,"height":40.0,"version":2,"elements":[)"
      R"({"align":"LEFT","params":"{\"maxLines\":2,\"textFont\":\"Arial\",\"textSize\":10,\"wordWrap\":true}","row":1,"text":"${product.name}","type":"TEXT"},)"
      R"({"align":"LEFT","params":"{\"maxLines\":2,\"textFont\":\"Arial\",\"textSize\":8,\"wordWrap\":true}","row":2,"text":"Арт. ${product.article}  ${product.size}  ${product.view.color}","type":"TEXT"},)"
      R"({"align":"LEFT","params":"{\"maxLines\":2,\"textFont\":\"Arial\",\"textSize\":14,\"wordWrap\":true}","row":3,"text":"Цена: ${product.price}","type":"TEXT"},)"
      R"({"align":"CENTER","params":"{\"height\":10,\"includeText\":true,\"scale\":1,\"textSize\":8,\"type\":\"code128\",\"width\":150}","row":4,"text":"${product.barcode}","type":"BARCODE"}],)"
      R"("categories":[],"type":"PRODUCT"})");
}

}  // namespace
}  // namespace brovik::labels
