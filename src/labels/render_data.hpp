#pragma once
// What the render job hands the page: the template as a JSON object with its page size in
// points, and the data object its placeholders read.
#include <cstdint>
#include <optional>
#include <string>

#include "labels/label_template.hpp"
#include "model/json/value.hpp"
#include "model/product.hpp"

namespace brovik::labels {

// The template's keys and kept keys, in byte order, with "imageWidth" and "imageHeight"
// (millimetres × 72 ÷ 25.4; null when not finite) over any kept key of those names.
json::JsonValue label_json(const LabelTemplate& label);

// {"product": ...}: the fields a label may show, under the names templates use.
json::JsonValue label_data(const Product& product);

// 12345 → "123.45", 5 → "0.05"; no price → "не указана".
std::string price_text(std::optional<std::int64_t> minor);

}  // namespace brovik::labels
