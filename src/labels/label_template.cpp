#include "labels/label_template.hpp"

namespace brovik::labels {

json::JsonResult<LabelTemplate> label_template_from_value(const json::JsonValue& value) {
  // The value is written out and read back by the template's own reader, so that one set of
  // rules decides what a template is. Its text is valid UTF-8: it was read as such.
  auto text = json::to_json(value);
  if (!text) return fail(std::move(text).error());
  return json::from_json_text<LabelTemplate>(*text);
}

json::JsonResult<std::string> serialize_label_template(const LabelTemplate& label) { return json::to_json(label); }

}  // namespace brovik::labels
