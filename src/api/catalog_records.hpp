#pragma once
// One page of the web service's product search: the products with their views, models,
// brands, categories, photos and barcodes. Read only, by the byte reader; keys in camelCase.
// Every record also reads from the array of its values; unknown keys are skipped.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/json/record.hpp"

namespace brovik::api {

struct Barcode {
  std::string barcode;
  friend bool operator==(const Barcode&, const Barcode&) = default;
};

// The identifier of a brand or a category. The service sends it under "id", "brandId" or
// "categoryId"; the three are one field, so an object may carry only one of them.
struct NamedValueId {
  std::optional<std::uint64_t> value;
  bool given = false;  // reading state: one of the three keys has come
  friend bool operator==(const NamedValueId& a, const NamedValueId& b) { return a.value == b.value; }
};

// A brand or a category.
struct NamedValue {
  std::optional<bool> marked;
  NamedValueId id;
  std::optional<std::string> name;
  friend bool operator==(const NamedValue&, const NamedValue&) = default;
};

// The main photo of a view: a path on the web service, or an address.
struct CatalogImage {
  std::optional<std::string> path;
  std::optional<std::string> url;
  friend bool operator==(const CatalogImage&, const CatalogImage&) = default;
};

// "params" is a JSON document written into a string; "paramValues" and "values" are held as
// they came. The catalogue import interprets all three.
struct CatalogModel {
  std::optional<std::uint64_t> id;
  std::optional<std::string> title;
  std::optional<NamedValue> category;
  std::optional<NamedValue> brand;
  std::optional<json::JsonValue> param_values;
  std::optional<std::string> params;
  std::optional<json::JsonValue> values;
  std::optional<std::string> materials;
  std::optional<std::string> description;
  std::optional<std::string> name;
  std::optional<std::string> article;
  std::optional<json::JsonNumber> price;  // roubles, kept as the number was written
  friend bool operator==(const CatalogModel&, const CatalogModel&) = default;
};

struct CatalogView {
  std::optional<std::uint64_t> id;
  std::optional<std::string> color;
  std::optional<json::JsonValue> param_values;
  std::optional<std::string> params;
  std::optional<json::JsonValue> values;
  std::optional<CatalogImage> main_image;
  std::optional<std::string> main_image_url;
  std::optional<CatalogModel> model;
  friend bool operator==(const CatalogView&, const CatalogView&) = default;
};

struct CatalogProduct {
  std::uint64_t id = 0;
  std::optional<std::uint64_t> organization_id;
  std::optional<std::string> name;
  std::optional<std::string> article;
  std::optional<std::string> barcode;
  std::optional<std::vector<Barcode>> barcodes;
  std::optional<json::JsonNumber> price;  // roubles, kept as the number was written
  std::optional<CatalogView> view;
  std::optional<std::string> size;
  std::optional<std::uint64_t> product_view_id;
  std::optional<json::JsonValue> param_values;
  std::optional<std::string> params;
  std::optional<json::JsonValue> values;
  friend bool operator==(const CatalogProduct&, const CatalogProduct&) = default;
};

struct ProductPage {
  std::vector<CatalogProduct> rows;
  std::optional<bool> has_more_pages;
  std::optional<std::uint64_t> total;
  std::optional<std::uint64_t> page;
  friend bool operator==(const ProductPage&, const ProductPage&) = default;
};

}  // namespace brovik::api

namespace brovik::json {

template <>
struct Kind<api::NamedValueId> {
  template <class R>
  static bool read(R& r, api::NamedValueId& out) {
    if (out.given) return r.fail("duplicate field `id`");
    out.given = true;
    return read_value(r, out.value);
  }
  template <class W>
  static void write(W& w, const api::NamedValueId& v) {
    write_value(w, v.value);
  }
};

template <>
struct RecordSpec<api::Barcode> {
  static constexpr std::string_view name = "Barcode";
  static constexpr UnknownKeys unknown = UnknownKeys::Skip;
  static constexpr auto fields = std::tuple{required("barcode", &api::Barcode::barcode)};
};

template <>
struct RecordSpec<api::NamedValue> {
  static constexpr std::string_view name = "NamedValue";
  static constexpr UnknownKeys unknown = UnknownKeys::Hook;
  static constexpr auto fields = std::tuple{
      optional("marked", &api::NamedValue::marked),
      defaulted("id", &api::NamedValue::id),
      optional("name", &api::NamedValue::name),
  };

  // "brandId" and "categoryId" are the identifier's other names; any other key is skipped.
  template <class R>
  static bool read_unknown(R& r, api::NamedValue& value, std::string_view key) {
    if (key == "brandId" || key == "categoryId") return read_value(r, value.id);
    return r.skip_value();
  }
};

template <>
struct RecordSpec<api::CatalogImage> {
  static constexpr std::string_view name = "CatalogImage";
  static constexpr UnknownKeys unknown = UnknownKeys::Skip;
  static constexpr auto fields = std::tuple{
      optional("path", &api::CatalogImage::path),
      optional("url", &api::CatalogImage::url),
  };
};

template <>
struct RecordSpec<api::CatalogModel> {
  static constexpr std::string_view name = "CatalogModel";
  static constexpr UnknownKeys unknown = UnknownKeys::Skip;
  static constexpr auto fields = std::tuple{
      optional("id", &api::CatalogModel::id),
      optional("title", &api::CatalogModel::title),
      optional("category", &api::CatalogModel::category),
      optional("brand", &api::CatalogModel::brand),
      optional("paramValues", &api::CatalogModel::param_values),
      optional("params", &api::CatalogModel::params),
      optional("values", &api::CatalogModel::values),
      optional("materials", &api::CatalogModel::materials),
      optional("description", &api::CatalogModel::description),
      optional("name", &api::CatalogModel::name),
      optional("article", &api::CatalogModel::article),
      optional("price", &api::CatalogModel::price),
  };
};

template <>
struct RecordSpec<api::CatalogView> {
  static constexpr std::string_view name = "CatalogView";
  static constexpr UnknownKeys unknown = UnknownKeys::Skip;
  static constexpr auto fields = std::tuple{
      optional("id", &api::CatalogView::id),
      optional("color", &api::CatalogView::color),
      optional("paramValues", &api::CatalogView::param_values),
      optional("params", &api::CatalogView::params),
      optional("values", &api::CatalogView::values),
      optional("mainImage", &api::CatalogView::main_image),
      optional("mainImageUrl", &api::CatalogView::main_image_url),
      optional("model", &api::CatalogView::model),
  };
};

template <>
struct RecordSpec<api::CatalogProduct> {
  static constexpr std::string_view name = "CatalogProduct";
  static constexpr UnknownKeys unknown = UnknownKeys::Skip;
  static constexpr auto fields = std::tuple{
      required("id", &api::CatalogProduct::id),
      optional("organizationId", &api::CatalogProduct::organization_id),
      optional("name", &api::CatalogProduct::name),
      optional("article", &api::CatalogProduct::article),
      optional("barcode", &api::CatalogProduct::barcode),
      optional("barcodes", &api::CatalogProduct::barcodes),
      optional("price", &api::CatalogProduct::price),
      optional("view", &api::CatalogProduct::view),
      optional("size", &api::CatalogProduct::size),
      optional("productViewId", &api::CatalogProduct::product_view_id),
      optional("paramValues", &api::CatalogProduct::param_values),
      optional("params", &api::CatalogProduct::params),
      optional("values", &api::CatalogProduct::values),
  };
};

template <>
struct RecordSpec<api::ProductPage> {
  static constexpr std::string_view name = "ProductPage";
  static constexpr UnknownKeys unknown = UnknownKeys::Skip;
  static constexpr auto fields = std::tuple{
      required("rows", &api::ProductPage::rows),
      optional("hasMorePages", &api::ProductPage::has_more_pages),
      optional("total", &api::ProductPage::total),
      optional("page", &api::ProductPage::page),
  };
};

}  // namespace brovik::json
