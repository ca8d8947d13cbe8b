/*
 * Turns a template and a product into the two JSON values that go into a render job. The template
 * becomes an object made of its kept extra keys, with the known fields and the page size in points
 * written over them. The product becomes a nested {"product": {..., "view": {..., "model":
 * {...}}}} tree of texts and numbers. Missing optional identifiers become JSON null, and missing
 * texts become empty strings.
 */
#include "labels/render_data.hpp"

#include <cmath>
#include <string_view>

#include "labels/texts.hpp"

namespace brovik::labels {
namespace {

using json::JsonNumber;
using json::JsonValue;

// JSON has no NaN or infinity, so such a value is written as null.
JsonValue number(double v) {
  if (!std::isfinite(v)) return JsonValue(nullptr);
  return JsonValue(JsonNumber{JsonNumber::Class::Float, 0, 0, v});
}

JsonValue number(std::uint64_t v) { return JsonValue(JsonNumber{JsonNumber::Class::Unsigned, v, 0, 0}); }

JsonValue number_or_null(const std::optional<std::uint64_t>& v) { return v ? number(*v) : JsonValue(nullptr); }

JsonValue text(std::string_view s) { return JsonValue(std::string(s)); }

// The value of the first characteristic of exactly this name; empty when there is none.
std::string_view characteristic(const Product& product, std::string_view name) {
  for (const AttributeView a : product.details.attributes)
    if (a.name == name) return a.value;
  return {};
}

// Millimetres to PDF points, the multiplication first as the page expects to the last bit.
double points(double mm) { return mm * 72 / 25.4; }

}  // namespace

// 100 kopecks: rubles 1, kopecks 0, which is below 10, so ".0" then "0" gives "1.00". The rubles
// part has no grouping.
std::string price_text(std::optional<std::int64_t> minor) {
  if (!minor) return std::string(text::label_price_not_given);
  // Products are checked before: the price is 0 to 100,000,000,000 kopecks.
  const std::int64_t rubles = *minor / 100;
  const std::int64_t kopecks = *minor % 100;
  return std::to_string(rubles) + (kopecks < 10 ? ".0" : ".") + std::to_string(kopecks);
}

// `extra` is copied first and each known key is then assigned, so a known key always replaces a
// kept key of the same name.
JsonValue label_json(const LabelTemplate& label) {
  JsonValue::Object object = label.extra;
  object["id"] = number_or_null(label.id);
  object["name"] = text(label.name);
  object["width"] = number(label.width);
  object["height"] = number(label.height);
  object["version"] = label.version ? number(static_cast<std::uint64_t>(*label.version)) : JsonValue(nullptr);
  object["elements"] = JsonValue(label.elements);
  object["categories"] = JsonValue(label.categories);
  object["type"] = label.type.value_or(JsonValue(nullptr));
  // The 58 mm default width gives 58 × 72 ÷ 25.4 ≈ 164.41 points.
  object["imageWidth"] = number(points(label.width));
  object["imageHeight"] = number(points(label.height));
  return JsonValue(std::move(object));
}

// The price text is built once and used under both `product.price` and `product.view.model.price`.
// `product.name` is also written as `model.title`.
JsonValue label_data(const Product& product) {
  const ProductDetails& d = product.details;
  const std::string price = price_text(product.reference_price_minor);
  // Brand, category name, materials and description come from characteristics. A product without
  // them gets empty strings, not null.
  JsonValue::Object model{
      {"id", number_or_null(d.family_id)},
      {"name", text(product.name)},
      {"title", text(product.name)},
      {"article", text(product.article)},
      {"price", text(price)},
      {"brand", JsonValue(JsonValue::Object{{"name", text(characteristic(product, text::label_attribute_brand))}})},
      {"category", JsonValue(JsonValue::Object{
                       {"id", number_or_null(d.category_id)},
                       {"name", text(characteristic(product, text::label_attribute_category))},
                   })},
      {"materials", text(characteristic(product, text::label_attribute_materials))},
      {"description", text(characteristic(product, text::label_attribute_description))},
  };
  JsonValue::Object view{
      {"id", number_or_null(d.variant_group_id)},
      {"color", text(d.color)},
      {"model", JsonValue(std::move(model))},
  };
  // The barcode is the product's first one; with no barcodes it is an empty text.
  JsonValue::Object p{
      {"id", number(product.id)},
      {"name", text(product.name)},
      {"article", text(product.article)},
      {"barcode", text(product.barcodes.empty() ? std::string_view{} : std::string_view{product.barcodes.front()})},
      {"size", text(d.size)},
      {"price", text(price)},
      {"view", JsonValue(std::move(view))},
  };
  return JsonValue(JsonValue::Object{{"product", JsonValue(std::move(p))}});
}

}  // namespace brovik::labels
