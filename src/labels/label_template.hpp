#pragma once
// A label layout as the account keeps it. The workstation never draws it: it hands the
// template on, as JSON, to the render job, so every key it does not know is kept and written
// back unchanged.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/json/json.hpp"

namespace brovik::labels {

struct LabelTemplate {
  std::optional<std::uint64_t> id;  // none for the built-in template
  std::string name;
  double width = 0;   // millimetres
  double height = 0;  // millimetres
  std::optional<std::uint32_t> version;  // carried, not interpreted
  std::vector<json::JsonValue> elements;
  std::vector<json::JsonValue> categories;
  std::optional<json::JsonValue> type;
  json::JsonValue::Object extra;  // every other key of the template's object
  friend bool operator==(const LabelTemplate&, const LabelTemplate&) = default;
};

// Builds a template from an already parsed JSON value; fails when the value is not an
// object, lacks "width" or "height", or holds a value of the wrong kind under a known key.
json::JsonResult<LabelTemplate> label_template_from_value(const json::JsonValue& value);

// The compact JSON text: the eight known keys in order, then the kept ones.
json::JsonResult<std::string> serialize_label_template(const LabelTemplate& label);

}  // namespace brovik::labels

namespace brovik::json {

template <>
struct RecordSpec<labels::LabelTemplate> {
  static constexpr std::string_view name = "LabelTemplate";
  static constexpr UnknownKeys unknown = UnknownKeys::Hook;
  static constexpr Hooks hooks{.write_extra = true};
  static constexpr bool object_only = true;
  static constexpr auto fields = std::tuple{
      optional("id", &labels::LabelTemplate::id),
      defaulted("name", &labels::LabelTemplate::name),
      required("width", &labels::LabelTemplate::width),
      required("height", &labels::LabelTemplate::height),
      optional("version", &labels::LabelTemplate::version),
      defaulted("elements", &labels::LabelTemplate::elements),
      defaulted("categories", &labels::LabelTemplate::categories),
      optional("type", &labels::LabelTemplate::type),
  };

  template <class R>
  static bool read_unknown(R& r, labels::LabelTemplate& label, std::string_view key) {
    std::string kept(key);  // the key's text may be overwritten by reading the value
    JsonValue value;
    if (!read_value(r, value)) return false;
    label.extra.insert_or_assign(std::move(kept), std::move(value));
    return true;
  }

  template <class W>
  static void write_extra(W& w, const labels::LabelTemplate& label) {
    for (const auto& [key, value] : label.extra) {
      w.raw(",");
      w.string(key);
      w.raw(":");
      write_value(w, value);
    }
  }
};

}  // namespace brovik::json
