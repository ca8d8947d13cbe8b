/*
 * Tests conversion between a parsed JSON value and a LabelTemplate in both directions. from_text
 * parses the text, converts it and keeps only whether a template came out. The tests cover which
 * keys land in named fields and which are kept in extra, which values count as a template at all,
 * and the exact text written back, including a round trip that must give an equal template.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "labels/label_template.hpp"

namespace brovik::labels {
namespace {

using json::JsonNumber;
using json::JsonValue;

// value() is taken directly, so every text passed here must be valid JSON.
JsonValue parsed(std::string_view text) { return json::from_json_bytes<JsonValue>(text).value(); }

// The conversion's error is dropped, so cases compare only whether a template resulted.
std::optional<LabelTemplate> from_text(std::string_view text) {
  auto got = label_template_from_value(parsed(text));
  if (!got) return std::nullopt;
  return std::move(got).value();
}

// A template as the account's application data lists it.
constexpr std::string_view kAccountTemplate = R"({
  "id": 31, "name": "Ценник 58×40", "width": 58, "height": 40.5, "version": 3,
  "elements": [{"type": "TEXT", "text": "${product.name}", "row": 1, "params": "{\"textSize\":10}", "align": "LEFT"}],
  "categories": [{"categoryId": 4}, {"id": 5}],
  "type": "PRODUCT",
  "createdBy": {"id": 9, "name": "Админ"}, "archived": false
})";

TEST(LabelTemplateForm, KeepsEveryKeyItDoesNotKnow) {
  const auto t = from_text(kAccountTemplate);
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->id, 31u);
  EXPECT_EQ(t->name, "Ценник 58×40");
  EXPECT_EQ(t->width, 58.0);
  EXPECT_EQ(t->height, 40.5);
  EXPECT_EQ(t->version, 3u);
  EXPECT_EQ(t->elements, parsed(R"([{"type":"TEXT","text":"${product.name}","row":1,"params":"{\"textSize\":10}","align":"LEFT"}])").array()[0]);
  EXPECT_EQ(t->categories, *parsed(R"([{"categoryId":4},{"id":5}])").array());
  EXPECT_EQ(t->type, JsonValue("PRODUCT"));
  // Only the keys without a field of their own, createdBy and archived, end up in extra.
  EXPECT_EQ(t->extra, *parsed(R"({"createdBy":{"id":9,"name":"Админ"},"archived":false})").object());
}

TEST(LabelTemplateForm, WhatMakesAnObjectATemplate) {
  // Every accepted case must equal this bare template, so nulls for id, version and type read the
  // same as absent keys.
  LabelTemplate bare;
  bare.width = 58;
  bare.height = 40;
  struct Case {
    std::string_view name;
    std::string_view value;
    bool is_template;
  };
  // Width and height are required numbers. id and version must be whole, non-negative and fit in
  // 32 bits, so 4294967296 is refused. categories may not be null although id may, and only an
  // object can be a template, even an array holding the values in field order.
  const Case cases[] = {
      {"width and height only", R"({"width":58,"height":40})", true},
      {"nulls where absence is allowed", R"({"id":null,"width":58,"height":40,"version":null,"type":null})", true},
      {"width missing", R"({"height":40})", false},
      {"height missing", R"({"width":58})", false},
      {"width as text", R"({"width":"58","height":40})", false},
      {"width null", R"({"width":null,"height":40})", false},
      {"id negative", R"({"id":-1,"width":58,"height":40})", false},
      {"id fractional", R"({"id":1.5,"width":58,"height":40})", false},
      {"version beyond 32 bits", R"({"version":4294967296,"width":58,"height":40})", false},
      {"name as a number", R"({"name":1,"width":58,"height":40})", false},
      {"elements as an object", R"({"elements":{},"width":58,"height":40})", false},
      {"categories null", R"({"categories":null,"width":58,"height":40})", false},
      {"an array", R"([null,"",58,40,null,[],[],null])", false},
      {"a text", R"("template")", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto t = from_text(c.value);
    ASSERT_EQ(t.has_value(), c.is_template);
    if (t) {
      EXPECT_EQ(*t, bare);
    }
  }
}

TEST(LabelTemplateForm, WritesTheKnownKeysInOrderThenTheKeptOnes) {
  LabelTemplate t;
  t.name = "Розница · товар";
  t.width = 58;
  t.height = std::numeric_limits<double>::infinity();
  t.elements = {parsed(R"({"type":"LINE","row":2})")};
  t.extra = {{"archived", JsonValue(false)}};
  // Known keys come out in a fixed order, with null for unset ones and an infinite height. Then
  // the kept keys follow. 58 is written as 58.0, and the element's keys come out sorted.
  EXPECT_EQ(serialize_label_template(t).value(),
            R"({"id":null,"name":"Розница · товар","width":58.0,"height":null,"version":null,)"
            R"("elements":[{"row":2,"type":"LINE"}],"categories":[],"type":null,"archived":false})");

  // Writing the account template and reading it back must give an equal template, kept keys
  // included.
  const auto back = from_text(serialize_label_template(*from_text(kAccountTemplate)).value());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, *from_text(kAccountTemplate));
}

}  // namespace
}  // namespace brovik::labels
