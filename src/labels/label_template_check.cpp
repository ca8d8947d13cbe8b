#include "labels/label_template_check.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "base/texts.hpp"
#include "labels/texts.hpp"

namespace brovik::labels {
namespace {

constexpr std::size_t kMaxName = 512;
constexpr std::size_t kMaxElements = 128;
constexpr std::size_t kMaxText = 16'384;
constexpr std::size_t kMaxParams = 8'192;
constexpr std::size_t kMaxRepeat = 2'048;
constexpr std::size_t kMaxTemplate = 131'072;
constexpr double kMaxMeasure = 2'048;

constexpr std::array kElementTypes{std::string_view("TEXT"),    std::string_view("BARCODE"),
                                   std::string_view("IMAGE"),   std::string_view("LINE"),
                                   std::string_view("LAUNDRY"), std::string_view("REPEATED_TEXT")};
constexpr std::array kMeasures{std::string_view("width"),  std::string_view("height"), std::string_view("textSize"),
                               std::string_view("scale"),  std::string_view("scaleX"), std::string_view("scaleY"),
                               std::string_view("textScaleX"), std::string_view("maxLines")};

SignInError unsupported() { return SignInError::message(text::label_template_unsupported); }

std::optional<double> number_value(const json::JsonValue& value) {
  if (const auto* n = value.number()) {
    switch (n->cls) {
      case json::JsonNumber::Class::Unsigned:
        return static_cast<double>(n->u);
      case json::JsonNumber::Class::Negative:
        return static_cast<double>(n->i);
      case json::JsonNumber::Class::Float:
        return n->f;
    }
  }
  if (const auto* s = value.string()) {
    double d = 0;
    const auto [end, ec] = std::from_chars(s->data(), s->data() + s->size(), d);
    if (s->empty() || ec != std::errc{} || end != s->data() + s->size()) return std::nullopt;
    return d;
  }
  return std::nullopt;
}

const json::JsonValue* member(const json::JsonValue::Object& object, std::string_view key) {
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &it->second;
}

Result<void, SignInError> check_params(const json::JsonValue::Object& element) {
  const json::JsonValue* params = member(element, "params");
  const std::string* text = params != nullptr ? params->string() : nullptr;
  if (text == nullptr || text->size() > kMaxParams) return fail(unsupported());
  auto parsed = json::from_json_text<json::JsonValue>(*text);
  if (!parsed) return fail(SignInError::unsupported_format());
  const auto* object = parsed->object();
  if (object == nullptr) return fail(unsupported());
  for (const std::string_view key : kMeasures) {
    const json::JsonValue* value = member(*object, key);
    if (value == nullptr || value->is_null()) continue;
    const auto d = number_value(*value);
    if (!d || !std::isfinite(*d) || *d < 0 || *d > kMaxMeasure) return fail(unsupported());
  }
  if (const json::JsonValue* repeat = member(*object, "repeat")) {
    auto written = json::to_json(*repeat);
    if (!written || written->size() > kMaxRepeat) return fail(unsupported());
  }
  return {};
}

Result<void, SignInError> check_element(const json::JsonValue& value) {
  const auto* element = value.object();
  if (element == nullptr) return fail(unsupported());
  const json::JsonValue* type = member(*element, "type");
  const std::string* type_text = type != nullptr ? type->string() : nullptr;
  if (type_text == nullptr || std::find(kElementTypes.begin(), kElementTypes.end(), *type_text) == kElementTypes.end())
    return fail(unsupported());
  const json::JsonValue* text = member(*element, "text");
  if (text == nullptr || text->string() == nullptr || text->string()->size() > kMaxText) return fail(unsupported());
  const json::JsonValue* row = member(*element, "row");
  const json::JsonNumber* row_number = row != nullptr ? row->number() : nullptr;
  if (row_number == nullptr || row_number->cls != json::JsonNumber::Class::Unsigned || row_number->u < 1 ||
      row_number->u > 128)
    return fail(unsupported());
  return check_params(*element);
}

}  // namespace

Result<void, SignInError> validate_label_template(const LabelTemplate& label) {
  if (label.name.size() > kMaxName) return fail(unsupported());
  if (!std::isfinite(label.width) || !std::isfinite(label.height) || label.width < 10 || label.width > 210 ||
      label.height < 10 || label.height > 297)
    return fail(unsupported());
  if (label.elements.empty() || label.elements.size() > kMaxElements) return fail(unsupported());
  for (const json::JsonValue& element : label.elements) {
    auto checked = check_element(element);
    if (!checked) return checked;
  }
  auto written = serialize_label_template(label);
  if (!written) return fail(SignInError::unsupported_format());
  if (written->size() > kMaxTemplate) return fail(unsupported());
  return {};
}

}  // namespace brovik::labels
