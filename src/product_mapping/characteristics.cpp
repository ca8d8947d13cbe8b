#include "product_mapping/characteristics.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "model/json/json.hpp"
#include "model/json/numbers.hpp"
#include "product_mapping/texts.hpp"

namespace brovik::product_mapping {
namespace {

constexpr std::size_t kMaxParameters = 256;  // members of the object form, elements of the array form
constexpr std::size_t kMaxValuesPerParameter = 100;
constexpr std::size_t kMaxNameBytes = 512;
constexpr std::size_t kMaxValueBytes = 4096;
constexpr std::size_t kMaxAttributes = 256;
constexpr std::string_view kJoint = ", ";
// The typed forms of a value, in the order the first usable one is taken.
constexpr std::string_view kTypedValueKeys[] = {"stringValue", "doubleValue", "longValue", "booleanValue",
                                                "dateValue"};

using Failed = Result<void, std::string>;
using Values = std::vector<const json::JsonValue*>;

Failed failed(std::string_view text) { return fail(std::string(text)); }

const json::JsonValue* member(const json::JsonValue::Object& object, std::string_view key) {
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &it->second;
}

const std::string* text_member(const json::JsonValue& value, std::string_view key) {
  const auto* object = value.object();
  if (object == nullptr) return nullptr;
  const auto* found = member(*object, key);
  return found == nullptr ? nullptr : found->string();
}

// One parameter: its values joined into one attribute, named by the first value that carries
// a name, or by its key.
Failed apply_parameter(std::vector<Attribute>& attributes, std::string_view key, const Values& values) {
  if (values.size() > kMaxValuesPerParameter) return failed(text::too_many_characteristic_values);
  std::string name;
  const auto named = std::find_if(values.begin(), values.end(),
                                  [](const json::JsonValue* v) { return text_member(*v, "paramName") != nullptr; });
  if (named != values.end()) {
    name = *text_member(**named, "paramName");
  } else {
    name = text::unnamed_characteristic;
    name += key;
  }
  std::string joined;
  bool first = true;
  for (const json::JsonValue* v : values) {
    auto text = parse_characteristic_value(*v);
    if (!text) continue;
    if (!first) joined += kJoint;
    first = false;
    joined += *text;
    // Checked as it grows, so a hundred long values never build a huge text first.
    if (joined.size() > kMaxValueBytes) return failed(text::characteristic_too_long);
  }
  if (name.size() > kMaxNameBytes) return failed(text::characteristic_too_long);
  if (joined.empty()) return {};
  const auto same = std::find_if(attributes.begin(), attributes.end(), [&](const Attribute& a) { return a.name == name; });
  if (same != attributes.end()) {
    same->value = std::move(joined);
  } else {
    attributes.push_back({std::move(name), std::move(joined)});
  }
  if (attributes.size() > kMaxAttributes) return failed(text::too_many_characteristics);
  return {};
}

Failed map_object(std::vector<Attribute>& attributes, const json::JsonValue::Object& object) {
  if (object.size() > kMaxParameters) return failed(text::too_many_characteristics);
  Values values;
  // The map holds its keys in byte order, which is the order parameters are taken in.
  for (const auto& [key, item] : object) {
    const auto* array = item.array();
    if (array == nullptr) continue;
    values.clear();
    for (const json::JsonValue& v : *array) values.push_back(&v);
    if (auto applied = apply_parameter(attributes, key, values); !applied) return applied;
  }
  return {};
}

// The flat form grouped by parameter: the identifier as compact JSON (so 12 and "12" are two
// parameters), else the name; elements naming neither are dropped.
Failed map_array(std::vector<Attribute>& attributes, const json::JsonValue::Array& array) {
  if (array.size() > kMaxParameters) return failed(text::too_many_characteristics);
  std::map<std::string, Values, std::less<>> groups;
  for (const json::JsonValue& element : array) {
    const auto* object = element.object();
    if (object == nullptr) continue;
    std::string key;
    if (const auto* id = member(*object, "paramId"); id != nullptr && !id->is_null()) {
      auto written = json::to_json(*id);
      if (!written) continue;
      key = std::move(written).value();
    } else if (const auto* name = text_member(element, "paramName"); name != nullptr) {
      key = *name;
    } else {
      continue;
    }
    groups[std::move(key)].push_back(&element);
  }
  for (const auto& [key, values] : groups)
    if (auto applied = apply_parameter(attributes, key, values); !applied) return applied;
  return {};
}

}  // namespace

Result<void, std::string> map_product_characteristics(std::vector<Attribute>& attributes,
                                                      const json::JsonValue& source) {
  if (const auto* object = source.object()) return map_object(attributes, *object);
  if (const auto* array = source.array()) return map_array(attributes, *array);
  return {};
}

std::optional<std::string> parse_characteristic_value(const json::JsonValue& element) {
  const auto* object = element.object();
  if (object == nullptr || object->empty()) return std::nullopt;
  std::optional<std::string> text;
  if (const auto* option = member(*object, "option"); option != nullptr)
    if (const auto* name = text_member(*option, "name")) text = *name;
  for (std::size_t i = 0; !text && i < std::size(kTypedValueKeys); ++i) {
    const json::JsonValue* v = member(*object, kTypedValueKeys[i]);
    if (v == nullptr) continue;
    if (const auto* s = v->string()) {
      text = *s;
    } else if (const auto* n = v->number()) {
      text = decimal_text(*n);
    } else if (const auto* b = v->boolean()) {
      text = std::string(*b ? text::characteristic_yes : text::characteristic_no);
    }
  }
  if (!text) return std::nullopt;
  if (const auto* unit = member(*object, "unit"); unit != nullptr)
    if (const auto* name = text_member(*unit, "name"); name != nullptr && !name->empty()) {
      *text += ' ';
      *text += *name;
    }
  return text;
}

std::string decimal_text(const json::JsonNumber& number) {
  char buffer[json::kNumberRoom];
  switch (number.cls) {
    case json::JsonNumber::Class::Unsigned: return {buffer, json::format_u64(number.u, buffer)};
    case json::JsonNumber::Class::Negative: return {buffer, json::format_i64(number.i, buffer)};
    case json::JsonNumber::Class::Float: break;
  }
  // A reader never holds an infinite or NaN number; nothing to show for one made in memory.
  if (!std::isfinite(number.f)) return {};
  return {buffer, json::format_double(number.f, buffer)};
}

}  // namespace brovik::product_mapping
