/*
 * Tests how product characteristics, sent as an object keyed by parameter or as an array of
 * entries, become a list of named text values. mapped folds each source into the same list and
 * stops at the first error, so later sources can replace values added earlier. Generated sources
 * probe the limits on members, values per parameter, name and value bytes, and total attribute
 * count. parse_characteristic_value is also checked on single values.
 */
#include "product_mapping/characteristics.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/json/json.hpp"
#include "product_mapping/texts.hpp"

namespace brovik::product_mapping {
namespace {

json::JsonValue value_of(std::string_view text) {
  auto v = json::from_json_text<json::JsonValue>(text);
  EXPECT_TRUE(v.has_value()) << text;
  // On bad JSON it records a failure and returns an empty value, so the case fails on its result
  // and the test does not stop.
  return v ? std::move(v).value() : json::JsonValue{};
}

using Attributes = std::vector<Attribute>;

// Every source in turn into one list, as the import feeds a product's, view's and model's.
Result<Attributes, std::string> mapped(std::vector<std::string_view> sources, Attributes start = {}) {
  for (const std::string_view s : sources)
    if (auto done = map_product_characteristics(start, value_of(s)); !done) return fail(done.error());
  return start;
}

// `n` members or elements named "p0", "p1", ... each with one string value.
std::string many_parameters(int n, bool array_form) {
  // In object form each member holds a one-entry array; in array form the entries sit directly in
  // the outer array. Either form gives n distinct names.
  std::string out = array_form ? "[" : "{";
  for (int i = 0; i < n; ++i) {
    if (i) out += ",";
    const std::string name = "p" + std::to_string(i);
    if (array_form) {
      out += R"({"paramName":")" + name + R"(","stringValue":"x"})";
    } else {
      out += "\"" + name + R"(":[{"paramName":")" + name + R"(","stringValue":"x"}])";
    }
  }
  return out + (array_form ? "]" : "}");
}

std::string values_of_one_parameter(int n) {
  // One key with n entries whose longValues run from 0 to n-1, so all n values belong to a single
  // parameter.
  std::string out = R"({"1":[)";
  for (int i = 0; i < n; ++i) out += std::string(i ? "," : "") + R"({"longValue":)" + std::to_string(i) + "}";
  return out + "]}";
}

TEST(Characteristics, ShapesOfTheServiceBecomeNamedValues) {
  struct Case {
    std::string_view name;
    std::vector<std::string_view> sources;
    Attributes expected;
  };
  // Unnamed parameters take "Характеристика " plus their key. An empty string counts as a found
  // value, so "Объём" joins "" and "7" into ", 7". In the id-and-name case both groups are named
  // Сезон, and only the later value, осень, remains.
  const Case cases[] = {
      {"object: two options joined, named by the first value",
       {R"({"12":[{"paramName":"Цвет","option":{"name":"красный"}},{"option":{"name":"белый"}}]})"},
       {{"Цвет", "красный, белый"}}},
      {"object: unnamed parameter with a unit",
       {R"({"7":[{"longValue":250,"unit":{"name":"мл"}}]})"},
       {{"Характеристика 7", "250 мл"}}},
      {"object: keys taken in byte order",
       {R"({"b":[{"booleanValue":true}],"a":[{"booleanValue":false}]})"},
       {{"Характеристика a", "Нет"}, {"Характеристика b", "Да"}}},
      {"array: one parameter id groups two values",
       {R"([{"paramId":3,"paramName":"Сезон","stringValue":"лето"},{"paramId":3,"stringValue":"осень"}])"},
       {{"Сезон", "лето, осень"}}},
      {"array: id and name are two groups, the id's sorts first",
       {R"([{"paramId":3,"paramName":"Сезон","stringValue":"лето"},{"paramName":"Сезон","stringValue":"осень"}])"},
       {{"Сезон", "осень"}}},
      {"array: null id groups by name, neither drops it",
       {R"([{"paramId":null,"paramName":"Сезон","stringValue":"зима"},{"stringValue":"весна"}])"},
       {{"Сезон", "зима"}}},
      {"array: a text id keeps its quotation marks in the key",
       {R"([{"paramId":"ab","stringValue":"x"}])"},
       {{"Характеристика \"ab\"", "x"}}},
      {"an empty string stops the search and joins as an empty item",
       {R"({"1":[{"paramName":"Объём","stringValue":"","longValue":5},{"longValue":7}]})"},
       {{"Объём", ", 7"}}},
      {"null, arrays and objects are passed over; an empty unit is left out",
       {R"({"1":[{"paramName":"Вес","stringValue":null,"doubleValue":[1],"longValue":{},"dateValue":"2024-06-01","unit":{"name":""}}]})"},
       {{"Вес", "2024-06-01"}}},
      {"an option without a name text falls back to the typed values",
       {R"({"1":[{"paramName":"Размер","option":{"name":5},"doubleValue":2.5}]})"},
       {{"Размер", "2.5"}}},
      {"an option named by the empty text counts",
       {R"({"1":[{"paramName":"Принт","option":{"name":""},"stringValue":"полоска"}]})"},
       {}},
      {"numbers: integers as digits, fractions in shortest form",
       {R"({"1":[{"paramName":"a","doubleValue":-3}],"2":[{"paramName":"b","doubleValue":0.1}],"3":[{"paramName":"c","doubleValue":2.0}]})"},
       {{"a", "-3"}, {"b", "0.1"}, {"c", "2.0"}}},
      {"values that yield nothing add nothing",
       {R"({"1":[{},5,{"paramName":"Пусто"}],"2":{"paramName":"x"},"3":7})"},
       {}},
      {"values other than an object or array carry nothing",
       {"null", "true", "12", R"("text")"},
       {}},
      {"a later source replaces a value in place, keeping the order of first appearance",
       {R"({"1":[{"paramName":"Бренд","stringValue":"Север"}],"2":[{"paramName":"Страна","stringValue":"Россия"}]})",
        R"([{"paramName":"Бренд","stringValue":"Юг"}])"},
       {{"Бренд", "Юг"}, {"Страна", "Россия"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = mapped(c.sources);
    ASSERT_TRUE(got.has_value()) << got.error();
    EXPECT_EQ(*got, c.expected);
  }
}

TEST(Characteristics, LimitsFailTheProduct) {
  struct Case {
    std::string_view name;
    std::string source;
    std::size_t already;  // attributes in the list before
    std::optional<std::string_view> error;
  };
  // Names may be up to 512 bytes and values up to 4,096 bytes, the limit applying after values are
  // joined.
  const std::string name_512(512, 'n');
  const std::string value_4096(4096, 'v');
  // The joined case has 4,094 bytes, then ", ", then one byte, for 4,097 in all. The attribute
  // count includes those already in the list, so 255 + 1 passes and 256 + 1 fails.
  const Case cases[] = {
      {"256 members", many_parameters(256, false), 0, std::nullopt},
      {"257 members", many_parameters(257, false), 0, text::too_many_characteristics},
      {"256 elements", many_parameters(256, true), 0, std::nullopt},
      {"257 elements", many_parameters(257, true), 0, text::too_many_characteristics},
      {"100 values", values_of_one_parameter(100), 0, std::nullopt},
      {"101 values", values_of_one_parameter(101), 0, text::too_many_characteristic_values},
      {"name of 512 bytes", R"({"1":[{"paramName":")" + name_512 + R"(","stringValue":"x"}]})", 0, std::nullopt},
      {"name of 513 bytes", R"({"1":[{"paramName":")" + name_512 + R"(n","stringValue":"x"}]})", 0,
       text::characteristic_too_long},
      {"value of 4096 bytes", R"({"1":[{"stringValue":")" + value_4096 + R"("}]})", 0, std::nullopt},
      {"joined value of 4097 bytes", R"({"1":[{"stringValue":")" + value_4096.substr(2) + R"("},{"stringValue":"v"}]})",
       0, text::characteristic_too_long},
      {"the 256th attribute", many_parameters(1, false), 255, std::nullopt},
      {"the 257th attribute", many_parameters(1, false), 256, text::too_many_characteristics},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Attributes start;
    // The names a0, a1, ... never match the source's p0, so the new attribute is added rather than
    // replacing one.
    for (std::size_t i = 0; i < c.already; ++i) start.push_back({"a" + std::to_string(i), "1"});
    const auto got = mapped({c.source}, std::move(start));
    if (c.error) {
      ASSERT_FALSE(got.has_value());
      EXPECT_EQ(got.error(), *c.error);
    } else {
      EXPECT_TRUE(got.has_value()) << got.error();
    }
  }
}

TEST(Characteristics, OneValueReadsAsTheCardShowsIt) {
  struct Case {
    std::string_view input;
    std::optional<std::string> text;
  };
  // An option's name wins over stringValue, and true reads as "Да" followed by the unit. The
  // largest 64-bit unsigned value keeps every digit and 1e-7 keeps its exponent. A unit alone, an
  // empty object or an array give no value.
  const Case cases[] = {
      {R"({"option":{"name":"красный"},"stringValue":"синий"})", "красный"},
      {R"({"booleanValue":true,"unit":{"name":"шт"}})", "Да шт"},
      {R"({"longValue":18446744073709551615})", "18446744073709551615"},
      {R"({"doubleValue":1e-7})", "1e-7"},
      {R"({"unit":{"name":"кг"}})", std::nullopt},
      {"{}", std::nullopt},
      {"[1]", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(parse_characteristic_value(value_of(c.input)), c.text);
  }
}

}  // namespace
}  // namespace brovik::product_mapping
