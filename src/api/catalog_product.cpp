// One server product (with its view and model) turned into the workstation's card.
#include <algorithm>

#include "api/catalog_import.hpp"
#include "api/texts.hpp"
#include "media/photo_address.hpp"
#include "model/json/json.hpp"
#include "model/text_helpers.hpp"
#include "model/unicode_text.hpp"
#include "product_mapping/characteristics.hpp"
#include "product_mapping/texts.hpp"

namespace brovik::api {
namespace {

bool blank(std::string_view text) { return trim_white_space(text).empty(); }

// A price in roubles as the service wrote the number, in kopecks when it reads as money.
std::optional<std::int64_t> price_minor(const std::optional<json::JsonNumber>& price) {
  if (!price) return std::nullopt;
  return parse_money_minor(product_mapping::decimal_text(*price));
}

std::vector<std::string> barcodes_of(CatalogProduct& row) {
  std::vector<std::string> out;
  if (row.barcodes)
    for (Barcode& b : *row.barcodes) out.push_back(std::move(b.barcode));
  if (row.barcode && !row.barcode->empty()) out.push_back(std::move(*row.barcode));
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// One source of characteristics: its `params` text (a JSON document written into a string),
// then its `paramValues`, or `values` when those are absent.
Result<void, SignInError> add_characteristics(std::vector<Attribute>& attributes,
                                              const std::optional<std::string>& params,
                                              const std::optional<json::JsonValue>& param_values,
                                              const std::optional<json::JsonValue>& values) {
  const auto mapped = [&](const json::JsonValue& source) -> Result<void, SignInError> {
    if (auto done = product_mapping::map_product_characteristics(attributes, source); !done)
      return fail(SignInError::message(done.error()));
    return {};
  };
  if (params && !blank(*params)) {
    if (params->size() > kMaxParamsTextBytes) return fail(SignInError::message(text::too_many_characteristics));
    // The page was read from bytes and checked as UTF-8 then; its texts need no second check.
    auto parsed = json::from_json_text<json::JsonValue>(*params);
    if (!parsed) return fail(json::format_failure(parsed.error()));
    if (auto done = mapped(*parsed); !done) return done;
  }
  if (param_values) return mapped(*param_values);
  if (values) return mapped(*values);
  return {};
}

void add_named(std::vector<Attribute>& attributes, std::string_view name, const std::optional<std::string>& value) {
  if (value && !value->empty()) attributes.push_back({std::string(name), *value});
}

// Catalogue data comes from outside: only an address the photo rules accept is kept, the
// service's own image of the view first, then the addresses the catalogue wrote out.
std::optional<std::string> photo_address(const CatalogView* view, media::CatalogPhotos& photos) {
  if (view == nullptr) return std::nullopt;
  if (const auto& image = view->main_image) {
    if (image->path)
      if (auto url = photos.for_path(*image->path)) return url;
    if (image->url)
      if (auto url = photos.from_catalog(*image->url)) return url;
  }
  if (view->main_image_url) return photos.from_catalog(*view->main_image_url);
  return std::nullopt;
}

}  // namespace

Result<Product, SignInError> convert_catalog_product(CatalogProduct&& row, std::string_view base_url) {
  media::CatalogPhotos photos(base_url);
  return convert_catalog_product(std::move(row), photos);
}

Result<Product, SignInError> convert_catalog_product(CatalogProduct&& row, media::CatalogPhotos& photos) {
  const CatalogView* view = row.view ? &*row.view : nullptr;
  const CatalogModel* model = view != nullptr && view->model ? &*view->model : nullptr;
  Product p;
  p.id = row.id;
  if (row.name && !blank(*row.name)) {
    p.name = std::move(*row.name);
  } else if (model != nullptr && model->title) {
    p.name = *model->title;
  } else if (model != nullptr && model->name) {
    p.name = *model->name;
  } else {
    p.name = text::product_without_name;
  }
  if (row.article) {
    p.article = std::move(*row.article);
  } else if (model != nullptr && model->article) {
    p.article = *model->article;
  }
  p.barcodes = barcodes_of(row);
  p.reference_price_minor = price_minor(row.price ? row.price : model != nullptr ? model->price : std::nullopt);
  p.image_url = photo_address(view, photos);

  ProductDetails& d = p.details;
  d.organization_id = row.organization_id;
  if (row.size) d.size = std::move(*row.size);
  if (view != nullptr && view->color) d.color = *view->color;
  d.variant_group_id = row.product_view_id ? row.product_view_id : view != nullptr ? view->id : std::nullopt;
  // Built as texts of their own, since a later source updates what an earlier one named; the
  // card keeps them packed.
  std::vector<Attribute> attributes;
  if (model != nullptr) {
    d.family_id = model->id;
    if (model->brand) d.brand_id = model->brand->id.value;
    if (model->category) {
      d.category_id = model->category->id.value;
      d.marked = model->category->marked.value_or(false);
    }
    add_named(attributes, text::attribute_brand, model->brand ? model->brand->name : std::nullopt);
    add_named(attributes, text::attribute_category, model->category ? model->category->name : std::nullopt);
    add_named(attributes, text::attribute_materials, model->materials);
    add_named(attributes, text::attribute_description, model->description);
    if (auto done = add_characteristics(attributes, model->params, model->param_values, model->values); !done)
      return fail(done.error());
  }
  if (view != nullptr)
    if (auto done = add_characteristics(attributes, view->params, view->param_values, view->values); !done)
      return fail(done.error());
  if (auto done = add_characteristics(attributes, row.params, row.param_values, row.values); !done)
    return fail(done.error());
  d.attributes = AttributeList(attributes);

  if (auto card = validate_product_card(p); !card) return fail(SignInError::message(card.error()));
  return p;
}

}  // namespace brovik::api
