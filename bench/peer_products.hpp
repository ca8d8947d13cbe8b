#pragma once
// The peers the readers are measured against, each building the same Product records from the
// same text: simdjson's On Demand front end and RapidJSON's document. They keep the record's
// reading rules where a user of those libraries would (a missing optional key is absent, a
// missing "details" is empty, null only where the field allows it); they refuse what they
// cannot read and are not held to the project's error texts.
#include <rapidjson/document.h>
#include <simdjson.h>

#include <string>
#include <string_view>
#include <vector>

#include "model/product.hpp"

namespace brovik::peers {

namespace sj = simdjson::ondemand;

inline bool sj_text(sj::value v, std::string& out) {
  std::string_view s;
  if (v.get_string().get(s)) return false;
  out.assign(s);
  return true;
}

// A key that may be missing or null: absent in both cases.
template <class T, class Get>
bool sj_optional(sj::object& obj, std::string_view key, std::optional<T>& out, Get&& get) {
  auto field = obj[key];
  if (field.error() == simdjson::NO_SUCH_FIELD) {
    out.reset();
    return true;
  }
  sj::value v;
  if (field.get(v)) return false;
  bool is_null = false;
  if (v.is_null().get(is_null)) return false;
  if (is_null) {
    out.reset();
    return true;
  }
  T value{};
  if (!get(v, value)) return false;
  out = std::move(value);
  return true;
}

inline bool sj_u64(sj::value v, std::uint64_t& out) { return !v.get_uint64().get(out); }

// The texts stay in the parser's buffer until the next document, long enough to be appended.
inline bool sj_attribute(sj::value v, AttributeList& list) {
  sj::object obj;
  if (v.get_object().get(obj)) return false;
  std::string_view name, value;
  if (obj["name"].get_string().get(name) || obj["value"].get_string().get(value)) return false;
  list.append(name, value);
  return true;
}

inline bool sj_details(sj::value v, ProductDetails& d) {
  sj::object obj;
  if (v.get_object().get(obj)) return false;
  const auto flag = [](sj::value x, bool& b) { return !x.get_bool().get(b); };
  if (!sj_optional(obj, "brand_id", d.brand_id, sj_u64) || !sj_optional(obj, "marked", d.marked, flag) ||
      !sj_optional(obj, "organization_id", d.organization_id, sj_u64) ||
      !sj_optional(obj, "family_id", d.family_id, sj_u64) ||
      !sj_optional(obj, "variant_group_id", d.variant_group_id, sj_u64) ||
      !sj_optional(obj, "category_id", d.category_id, sj_u64))
    return false;
  sj::value size, color;
  if (obj["size"].get(size) || !sj_text(size, d.size) || obj["color"].get(color) || !sj_text(color, d.color))
    return false;
  sj::array attributes;
  if (obj["attributes"].get_array().get(attributes)) return false;
  for (auto element : attributes) {
    sj::value a;
    if (element.get(a) || !sj_attribute(a, d.attributes)) return false;
  }
  d.attributes.shrink_to_fit();
  return true;
}

inline bool sj_product(sj::value v, Product& p) {
  sj::object obj;
  if (v.get_object().get(obj)) return false;
  if (obj["id"].get_uint64().get(p.id)) return false;
  sj::value name, article;
  if (obj["name"].get(name) || !sj_text(name, p.name) || obj["article"].get(article) || !sj_text(article, p.article))
    return false;
  sj::array barcodes;
  if (obj["barcodes"].get_array().get(barcodes)) return false;
  for (auto element : barcodes) {
    sj::value b;
    if (element.get(b) || !sj_text(b, p.barcodes.emplace_back())) return false;
  }
  const auto price = [](sj::value x, std::int64_t& i) { return !x.get_int64().get(i); };
  if (!sj_optional(obj, "reference_price_minor", p.reference_price_minor, price) ||
      !sj_optional(obj, "image_url", p.image_url, sj_text))
    return false;
  auto details = obj["details"];
  if (details.error() == simdjson::NO_SUCH_FIELD) return true;
  sj::value d;
  return !details.get(d) && sj_details(d, p.details);
}

// Nothing but white space after the value.
inline bool sj_at_end(sj::document& doc) { return doc.current_location().error() == simdjson::OUT_OF_BOUNDS; }

// One document: a product, or an array of them. A product's object is left once its last
// field is found, and the library (as Debian 12 has it) cannot tell the end of a document left
// so; the text after it goes unchecked.
inline bool sj_read(sj::parser& parser, const simdjson::padded_string_view text, Product& out) {
  sj::document doc;
  if (parser.iterate(text).get(doc)) return false;
  sj::value v;
  return !doc.get_value().get(v) && sj_product(v, out);
}

inline bool sj_read(sj::parser& parser, const simdjson::padded_string_view text, std::vector<Product>& out) {
  sj::document doc;
  sj::array products;
  if (parser.iterate(text).get(doc) || doc.get_array().get(products)) return false;
  for (auto element : products) {
    sj::value v;
    if (element.get(v) || !sj_product(v, out.emplace_back())) return false;
  }
  return sj_at_end(doc);
}

// ---- RapidJSON: the document first, then the records from it ----

using RjValue = rapidjson::Value;

inline bool rj_text(const RjValue& v, std::string& out) {
  if (!v.IsString()) return false;
  out.assign(v.GetString(), v.GetStringLength());
  return true;
}

inline const RjValue* rj_member(const RjValue& obj, const char* key) {
  const auto it = obj.FindMember(key);
  return it == obj.MemberEnd() ? nullptr : &it->value;
}

inline bool rj_u64(const RjValue* v, std::optional<std::uint64_t>& out) {
  if (v == nullptr || v->IsNull()) {
    out.reset();
    return true;
  }
  if (!v->IsUint64()) return false;
  out = v->GetUint64();
  return true;
}

inline bool rj_details(const RjValue& v, ProductDetails& d) {
  if (!v.IsObject()) return false;
  const RjValue* marked = rj_member(v, "marked");
  if (marked != nullptr && !marked->IsNull()) {
    if (!marked->IsBool()) return false;
    d.marked = marked->GetBool();
  }
  const RjValue *size = rj_member(v, "size"), *color = rj_member(v, "color"), *attributes = rj_member(v, "attributes");
  if (!rj_u64(rj_member(v, "brand_id"), d.brand_id) || !rj_u64(rj_member(v, "organization_id"), d.organization_id) ||
      !rj_u64(rj_member(v, "family_id"), d.family_id) ||
      !rj_u64(rj_member(v, "variant_group_id"), d.variant_group_id) ||
      !rj_u64(rj_member(v, "category_id"), d.category_id) || size == nullptr || !rj_text(*size, d.size) ||
      color == nullptr || !rj_text(*color, d.color) || attributes == nullptr || !attributes->IsArray())
    return false;
  for (const RjValue& a : attributes->GetArray()) {
    if (!a.IsObject()) return false;
    const RjValue *name = rj_member(a, "name"), *value = rj_member(a, "value");
    if (name == nullptr || value == nullptr || !name->IsString() || !value->IsString()) return false;
    d.attributes.append({name->GetString(), name->GetStringLength()}, {value->GetString(), value->GetStringLength()});
  }
  d.attributes.shrink_to_fit();
  return true;
}

inline bool rj_product(const RjValue& v, Product& p) {
  if (!v.IsObject()) return false;
  const RjValue *id = rj_member(v, "id"), *name = rj_member(v, "name"), *article = rj_member(v, "article"),
                *barcodes = rj_member(v, "barcodes"), *price = rj_member(v, "reference_price_minor"),
                *image = rj_member(v, "image_url"), *details = rj_member(v, "details");
  if (id == nullptr || !id->IsUint64() || name == nullptr || !rj_text(*name, p.name) || article == nullptr ||
      !rj_text(*article, p.article) || barcodes == nullptr || !barcodes->IsArray())
    return false;
  p.id = id->GetUint64();
  for (const RjValue& b : barcodes->GetArray())
    if (!rj_text(b, p.barcodes.emplace_back())) return false;
  if (price != nullptr && !price->IsNull()) {
    if (!price->IsInt64()) return false;
    p.reference_price_minor = price->GetInt64();
  }
  if (image != nullptr && !image->IsNull() && !rj_text(*image, p.image_url.emplace())) return false;
  return details == nullptr || rj_details(*details, p.details);
}

// Validating UTF-8 as the byte reader does.
template <class Out>
bool rj_read(rapidjson::Document& doc, std::string_view text, Out& out) {
  doc.Parse<rapidjson::kParseValidateEncodingFlag>(text.data(), text.size());
  if (doc.HasParseError()) return false;
  if constexpr (std::is_same_v<Out, Product>) {
    return rj_product(doc, out);
  } else {
    if (!doc.IsArray()) return false;
    for (const RjValue& v : doc.GetArray())
      if (!rj_product(v, out.emplace_back())) return false;
    return true;
  }
}

}  // namespace brovik::peers
