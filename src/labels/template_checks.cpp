/*
 * Holds the fixed rules a label template must pass and the built-in default template. Validation
 * runs the cheap checks on name and size first, then each element in order, and serializes the
 * whole template last for its length. Each element must have a known type, a text within its
 * length whose "${...}" placeholders are paths or one of two date calls, a row from 1 to 128, and
 * a params string that is itself a JSON object. Every failure carries the unsupported-template
 * message, except JSON that cannot be parsed or written, which gets the format error.
 */
#include "labels/template_checks.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "base/texts.hpp"
#include "labels/texts.hpp"
#include "model/json/json.hpp"

namespace brovik::labels {
namespace {

using json::JsonNumber;
using json::JsonValue;

constexpr std::size_t kMaxName = 512;
constexpr std::size_t kMaxElements = 128;
constexpr std::size_t kMaxText = 16'384;
constexpr std::uint64_t kMaxRow = 128;
constexpr std::size_t kMaxParams = 8'192;
constexpr double kMaxParamNumber = 2'048;
constexpr std::size_t kMaxRepeat = 2'048;
constexpr std::size_t kMaxTemplate = 131'072;

// Compared byte for byte, so "text" or "Text" is refused.
constexpr std::string_view kElementTypes[] = {"TEXT", "BARCODE", "IMAGE", "LINE", "LAUNDRY", "REPEATED_TEXT"};
// These params, when present, must be null or a number from 0 to 2,048, either as a JSON number or
// as a decimal text.
constexpr std::string_view kNumericParams[] = {"width",  "height", "textSize",   "scale",
                                               "scaleX", "scaleY", "textScaleX", "maxLines"};

SignInError unsupported() { return SignInError::message(text::label_template_unsupported); }

// The NaN after the switch only comes up for a class outside the three; `numeric_param_ok` rejects
// it as not finite.
double as_double(const JsonNumber& n) {
  switch (n.cls) {
    case JsonNumber::Class::Unsigned: return static_cast<double>(n.u);
    case JsonNumber::Class::Negative: return static_cast<double>(n.i);
    case JsonNumber::Class::Float: return n.f;
  }
  return NAN;
}

// A decimal number written as a text, as templates sometimes carry their sizes: an optional
// sign, digits with an optional point, an optional exponent; nothing around it.
std::optional<double> decimal_text(std::string_view s) {
  // `from_chars` takes no leading '+', so one is dropped first: "+12.5" is read as 12.5. "+-1"
  // keeps its '+' and fails.
  if (s.size() > 1 && s.front() == '+' && s[1] != '-') s.remove_prefix(1);
  double value = 0;
  // General format takes both "12.5" and "1e3".
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
  // Any trailing character fails the whole text: "12mm" and " 5" are refused.
  if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// A boolean, array or object leaves `number` empty and fails. Strings go through `decimal_text`,
// so "2048" passes and "2048.5" does not.
bool numeric_param_ok(const JsonValue& value) {
  std::optional<double> number;
  if (value.is_null()) return true;
  if (const JsonNumber* n = value.number()) number = as_double(*n);
  if (const std::string* s = value.string()) number = decimal_text(*s);
  return number && std::isfinite(*number) && *number >= 0 && *number <= kMaxParamNumber;
}

const JsonValue* member(const JsonValue::Object& object, std::string_view key) {
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &it->second;
}

// `params` arrives as a JSON text inside the element. A text that does not parse gets the format
// error; valid JSON that is not an object gets the template message.
Result<void, SignInError> check_params(const std::string& text) {
  auto parsed = json::from_json_text<JsonValue>(text);
  if (!parsed) return fail(SignInError::unsupported_format());
  const JsonValue::Object* params = parsed->object();
  if (params == nullptr) return fail(unsupported());
  for (const std::string_view key : kNumericParams) {
    const JsonValue* value = member(*params, key);
    if (value != nullptr && !numeric_param_ok(*value)) return fail(unsupported());
  }
  // `repeat` may hold any JSON type; only its written length is limited.
  if (const JsonValue* repeat = member(*params, "repeat")) {
    auto written = json::to_json(*repeat);
    if (!written || written->size() > kMaxRepeat) return fail(unsupported());
  }
  return {};
}

Result<void, SignInError> check_element(const JsonValue& element) {
  const JsonValue::Object* fields = element.object();
  if (fields == nullptr) return fail(unsupported());
  const JsonValue* type = member(*fields, "type");
  if (type == nullptr || type->string() == nullptr ||
      std::find(std::begin(kElementTypes), std::end(kElementTypes), *type->string()) == std::end(kElementTypes))
    return fail(unsupported());
  const JsonValue* text = member(*fields, "text");
  if (text == nullptr || text->string() == nullptr || text->string()->size() > kMaxText) return fail(unsupported());
  const JsonValue* row = member(*fields, "row");
  const JsonNumber* row_number = row == nullptr ? nullptr : row->number();
  // Only the unsigned class counts, so a row written as 1.0 or -1 is refused even though it is
  // whole.
  if (row_number == nullptr || row_number->cls != JsonNumber::Class::Unsigned || row_number->u < 1 ||
      row_number->u > kMaxRow)
    return fail(unsupported());
  const JsonValue* params = member(*fields, "params");
  if (params == nullptr || params->string() == nullptr || params->string()->size() > kMaxParams)
    return fail(unsupported());
  // The error is returned as it came, so the format error from `check_params` is not turned into
  // the template message.
  if (auto checked = check_params(*params->string()); !checked) return checked;
  if (!placeholders_follow_grammar(*text->string())) return fail(unsupported());
  return {};
}

bool is_name_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool is_name_char(char c) { return is_name_start(c) || (c >= '0' && c <= '9'); }

// Dot-separated names, each starting with a letter or '_'. "product.view.color" passes; "", ".a",
// "a..b" and "a." fail, since each leaves a name empty.
bool is_path(std::string_view s) {
  bool at_name_start = true;
  for (const char c : s) {
    if (at_name_start) {
      if (!is_name_start(c)) return false;
      at_name_start = false;
    } else if (c == '.') {
      at_name_start = true;
    } else if (!is_name_char(c)) {
      return false;
    }
  }
  return !at_name_start;
}

// The identifier an entry of a template's category list names, or none.
std::optional<std::uint64_t> category_of_entry(const JsonValue& entry) {
  const JsonValue::Object* fields = entry.object();
  if (fields == nullptr) return std::nullopt;
  const JsonValue* id = member(*fields, "categoryId");
  if (id == nullptr) id = member(*fields, "id");
  if (id == nullptr || id->number() == nullptr || id->number()->cls != JsonNumber::Class::Unsigned)
    return std::nullopt;
  return id->number()->u;
}

// Builds one element in the same shape `check_element` reads, with `params` as a JSON text.
JsonValue element(std::uint64_t row, std::string_view type, std::string_view align, std::string_view text,
                  JsonValue::Object params) {
  // The params text is the compact form with keys in byte order: the same bytes on every call.
  std::string params_text = json::to_json(JsonValue(std::move(params))).value();
  return JsonValue(JsonValue::Object{
      {"align", JsonValue(std::string(align))},
      {"params", JsonValue(std::move(params_text))},
      {"row", JsonValue(JsonNumber{JsonNumber::Class::Unsigned, row, 0, 0})},
      {"text", JsonValue(std::string(text))},
      {"type", JsonValue(std::string(type))},
  });
}

JsonValue integer(std::uint64_t n) { return JsonValue(JsonNumber{JsonNumber::Class::Unsigned, n, 0, 0}); }

// Integers are written in the unsigned class, which is the form the numeric param check reads as a
// JSON number.
JsonValue::Object text_params(std::uint64_t size) {
  return {{"maxLines", integer(2)}, {"textFont", "Arial"}, {"textSize", integer(size)}, {"wordWrap", true}};
}

}  // namespace

// "${product.name}" and "${todayDate()}" pass. "${product-name}" and "${ x }" fail. "${abc" with
// no closing brace passes.
bool placeholders_follow_grammar(std::string_view text) {
  for (std::size_t open = text.find("${"); open != std::string_view::npos; open = text.find("${", open + 1)) {
    const std::size_t close = text.find('}', open + 2);
    if (close == std::string_view::npos) return true;  // no "}" follows: no later "${" can close either
    const std::string_view content = text.substr(open + 2, close - open - 2);
    if (content.empty()) continue;  // "${}" is not an occurrence
    if (content != "todayDate()" && content != "todayDateTime()" && !is_path(content)) return false;
    // The search resumes after this closing brace.
    open = close;
  }
  return true;
}

Result<void, SignInError> validate_label_template(const LabelTemplate& label) {
  if (label.name.size() > kMaxName) return fail(unsupported());
  // The finiteness test comes first because NaN fails every comparison, so it would pass both
  // range tests. Widths run from 10 to 210 mm and heights from 10 to 297 mm.
  if (!std::isfinite(label.width) || !std::isfinite(label.height) || label.width < 10 || label.width > 210 ||
      label.height < 10 || label.height > 297)
    return fail(unsupported());
  // A template without elements is refused like one with more than 128.
  if (label.elements.empty() || label.elements.size() > kMaxElements) return fail(unsupported());
  for (const JsonValue& e : label.elements)
    if (auto checked = check_element(e); !checked) return checked;
  // The serialized length is checked only after every element has passed.
  auto written = serialize_label_template(label);
  if (!written) return fail(SignInError::unsupported_format());
  if (written->size() > kMaxTemplate) return fail(unsupported());
  return {};
}

bool template_matches_category(const LabelTemplate& label, const Product& product) {
  // An empty category list matches every product; otherwise an entry's identifier must equal the
  // product's category id.
  if (label.categories.empty()) return true;
  const std::optional<std::uint64_t> wanted = product.details.category_id;
  for (const JsonValue& entry : label.categories)
    if (category_of_entry(entry) == wanted) return true;
  return false;
}

// 58 × 40 mm, with three text rows and a Code 128 barcode row that read the fields `label_data`
// writes.
LabelTemplate default_label_template() {
  LabelTemplate t;
  t.name = std::string(text::label_default_template_name);
  t.width = 58;
  t.height = 40;
  t.version = 2;
  t.type = JsonValue("PRODUCT");
  t.elements = {
      element(1, "TEXT", "LEFT", "${product.name}", text_params(10)),
      element(2, "TEXT", "LEFT", "Арт. ${product.article}  ${product.size}  ${product.view.color}", text_params(8)),
      element(3, "TEXT", "LEFT", "Цена: ${product.price}", text_params(14)),
      element(4, "BARCODE", "CENTER", "${product.barcode}",
              {{"height", integer(10)},
               {"includeText", true},
               {"scale", integer(1)},
               {"textSize", integer(8)},
               {"type", "code128"},
               {"width", integer(150)}}),
  };
  return t;
}

}  // namespace brovik::labels
