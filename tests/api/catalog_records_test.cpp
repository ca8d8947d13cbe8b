#include <gtest/gtest.h>

#include <string>

#include "api/catalog_records.hpp"
#include "api/reply_cases.hpp"

namespace brovik::api {
namespace {

using json::JsonNumber;
using json::JsonValue;
using testing::check_replies;

JsonNumber whole(std::uint64_t u) { return JsonNumber{JsonNumber::Class::Unsigned, u, 0, 0}; }
JsonNumber fractional(double f) { return JsonNumber{JsonNumber::Class::Float, 0, 0, f}; }

NamedValue named(std::optional<std::uint64_t> id, std::optional<std::string> name, std::optional<bool> marked = {}) {
  return NamedValue{marked, NamedValueId{id, true}, std::move(name)};
}

// A product as the search answers it, with its view, model, brand, category and barcodes.
constexpr std::string_view kFullPage = R"({
  "rows": [{
    "id": 9001, "organizationId": 11, "name": "Футболка базовая", "article": "TS-100-W",
    "barcode": "4601234567893", "barcodes": [{"barcode": "4601234567893"}, ["2000000000015"]],
    "price": 1250, "size": "M", "productViewId": 77,
    "paramValues": [{"paramId": 5, "paramName": "Пол", "stringValue": "Мужской"}],
    "params": "{\"Сезон\":\"Лето\"}",
    "values": null,
    "createdAt": "2025-11-02T08:00:00Z",
    "view": {
      "id": 77, "color": "белый", "mainImage": {"path": "/files/77/main.jpg", "url": null},
      "mainImageUrl": "https://cdn.example.ru/77.jpg",
      "model": {
        "id": 55, "title": "Футболка", "category": {"categoryId": 4, "name": "Футболки", "marked": false},
        "brand": {"brandId": 3, "name": "Brovik Basic"}, "materials": "хлопок 100%",
        "description": "Базовая модель", "name": "Футболка базовая", "article": "TS-100", "price": 12.5,
        "values": {"b": 1, "a": [true, null]}
      }
    }
  }],
  "hasMorePages": true, "total": 1201, "page": 0, "size": 100
})";

ProductPage full_page() {
  CatalogModel model;
  model.id = 55;
  model.title = "Футболка";
  model.category = named(4, "Футболки", false);
  model.brand = named(3, "Brovik Basic");
  model.values = JsonValue(JsonValue::Object{{"a", JsonValue(JsonValue::Array{JsonValue(true), JsonValue()})},
                                             {"b", JsonValue(whole(1))}});
  model.materials = "хлопок 100%";
  model.description = "Базовая модель";
  model.name = "Футболка базовая";
  model.article = "TS-100";
  model.price = fractional(12.5);
  CatalogView view;
  view.id = 77;
  view.color = "белый";
  view.main_image = CatalogImage{"/files/77/main.jpg", std::nullopt};
  view.main_image_url = "https://cdn.example.ru/77.jpg";
  view.model = model;
  CatalogProduct p;
  p.id = 9001;
  p.organization_id = 11;
  p.name = "Футболка базовая";
  p.article = "TS-100-W";
  p.barcode = "4601234567893";
  p.barcodes = std::vector<Barcode>{{"4601234567893"}, {"2000000000015"}};
  p.price = whole(1250);
  p.view = view;
  p.size = "M";
  p.product_view_id = 77;
  p.param_values = JsonValue(JsonValue::Array{JsonValue(JsonValue::Object{
      {"paramId", JsonValue(whole(5))}, {"paramName", JsonValue("Пол")}, {"stringValue", JsonValue("Мужской")}})});
  p.params = R"({"Сезон":"Лето"})";
  return ProductPage{{p}, true, 1201, 0};
}

CatalogProduct only_id(std::uint64_t id) {
  CatalogProduct p;
  p.id = id;
  return p;
}

ProductPage page_of(CatalogProduct p) { return ProductPage{{std::move(p)}, std::nullopt, std::nullopt, std::nullopt}; }

TEST(ProductPageReply, ReadsARealPage) {
  check_replies<ProductPage>({
      {"full product", kFullPage, full_page()},
      {"only rows", R"({"rows":[]})", ProductPage{}},
      {"array of four", R"([[],false,0,1])", ProductPage{{}, false, 0, 1}},
      {"product of only its id", R"({"rows":[{"id":7}]})", page_of(only_id(7))},
      {"product in its array form", R"({"rows":[[7,null,null,null,null,null,null,null,null,null,null,null,null]]})",
       page_of(only_id(7))},
      {"keys are case-sensitive", R"({"rows":[{"id":1,"Id":2,"ID":"x"}]})", page_of(only_id(1))},
      {"unknown key nested to any depth", R"({"rows":[{"id":1,"x":)" + std::string(500, '[') + std::string(500, ']') + "}]}",
       page_of(only_id(1))},
  });
}

TEST(ProductPageReply, KeepsPricesAndRawValuesAsWritten) {
  const auto with = [](auto set) {
    auto p = only_id(1);
    set(p);
    return page_of(std::move(p));
  };
  check_replies<ProductPage>({
      {"whole price", R"({"rows":[{"id":1,"price":1250}]})", with([](auto& p) { p.price = whole(1250); })},
      {"fractional price", R"({"rows":[{"id":1,"price":12.5}]})", with([](auto& p) { p.price = fractional(12.5); })},
      {"whole price written with a fraction", R"({"rows":[{"id":1,"price":1250.0}]})",
       with([](auto& p) { p.price = fractional(1250.0); })},
      {"negative price", R"({"rows":[{"id":1,"price":-3}]})",
       with([](auto& p) { p.price = JsonNumber{JsonNumber::Class::Negative, 0, -3, 0}; })},
      {"price beyond 64 bits", R"({"rows":[{"id":1,"price":18446744073709551616}]})",
       with([](auto& p) { p.price = fractional(18446744073709551616.0); })},
      {"price null", R"({"rows":[{"id":1,"price":null}]})", page_of(only_id(1))},
      {"params as a text holding an object", R"({"rows":[{"id":1,"params":"{\"a\":1}"}]})",
       with([](auto& p) { p.params = R"({"a":1})"; })},
      {"raw members in another order, one repeated",
       R"({"rows":[{"id":1,"paramValues":{"b":2,"a":1,"b":3}}]})", with([](auto& p) {
         p.param_values = JsonValue(JsonValue::Object{{"a", JsonValue(whole(1))}, {"b", JsonValue(whole(3))}});
       })},
      {"raw false", R"({"rows":[{"id":1,"values":false}]})", with([](auto& p) { p.values = JsonValue(false); })},
      {"view empty", R"({"rows":[{"id":1,"view":{}}]})", with([](auto& p) { p.view.emplace(); })},
      {"view null", R"({"rows":[{"id":1,"view":null}]})", page_of(only_id(1))},
      {"barcodes empty", R"({"rows":[{"id":1,"barcodes":[]}]})", with([](auto& p) { p.barcodes.emplace(); })},
  });
}

TEST(ProductPageReply, RefusesTheWholePageOnAnyBreach) {
  check_replies<ProductPage>({
      {"rows missing", R"({"hasMorePages":false})", std::nullopt},
      {"rows null", R"({"rows":null})", std::nullopt},
      {"rows twice", R"({"rows":[],"rows":[]})", std::nullopt},
      {"array of three", R"([[],false,0])", std::nullopt},
      {"array of five", R"([[],false,0,1,null])", std::nullopt},
      {"comma before the closing bracket", R"([[],false,0,1,])", std::nullopt},
      {"empty array", "[]", std::nullopt},
      {"product without id", R"({"rows":[{"name":"x"}]})", std::nullopt},
      {"id as text", R"({"rows":[{"id":"7"}]})", std::nullopt},
      {"id negative", R"({"rows":[{"id":-7}]})", std::nullopt},
      {"id written 7.0", R"({"rows":[{"id":7.0}]})", std::nullopt},
      {"id written 1e3", R"({"rows":[{"id":1e3}]})", std::nullopt},
      {"price as text", R"({"rows":[{"id":1,"price":"12.50"}]})", std::nullopt},
      {"params as an object", R"({"rows":[{"id":1,"params":{"a":1}}]})", std::nullopt},
      {"view's params as an object", R"({"rows":[{"id":1,"view":{"params":{}}}]})", std::nullopt},
      {"model's params as an object", R"({"rows":[{"id":1,"view":{"model":{"params":[]}}}]})", std::nullopt},
      {"barcode object empty", R"({"rows":[{"id":1,"barcodes":[{}]}]})", std::nullopt},
      {"barcode as an empty array", R"({"rows":[{"id":1,"barcodes":[[]]}]})", std::nullopt},
      {"barcodes as text", R"({"rows":[{"id":1,"barcodes":"460"}]})", std::nullopt},
      {"marked as a number", R"({"rows":[{"id":1,"view":{"model":{"brand":{"marked":1}}}}]})", std::nullopt},
      {"more pages as text", R"({"rows":[],"hasMorePages":"true"})", std::nullopt},
      {"name null and then again", R"({"rows":[{"id":1,"name":null,"name":"x"}]})", std::nullopt},
      {"text after the page", R"({"rows":[]},)", std::nullopt},
      {"third product fails", R"({"rows":[{"id":1},{"id":2},{"id":null}]})", std::nullopt},
      {"view as a string", R"({"rows":[{"id":1,"view":"77"}]})", std::nullopt},
      {"main photo as an array of one", R"({"rows":[{"id":1,"view":{"mainImage":["/a.jpg"]}}]})", std::nullopt},
  });
}

// A brand's or category's identifier comes under one of three keys; they are one field.
TEST(NamedValueReply, ReadsTheIdentifierUnderAnyOfItsThreeKeysOnce) {
  check_replies<NamedValue>({
      {"brand", R"({"brandId":3,"name":"Brovik Basic"})", named(3, "Brovik Basic")},
      {"category", R"({"categoryId":4})", named(4, std::nullopt)},
      {"plain id", R"({"id":5,"marked":true})", named(5, std::nullopt, true)},
      {"alias null", R"({"brandId":null})", named(std::nullopt, std::nullopt)},
      {"no identifier", R"({"name":"x"})", NamedValue{std::nullopt, {}, "x"}},
      {"array form", R"([false,6,"Обувь"])", named(6, "Обувь", false)},
      {"id and brand id", R"({"id":3,"brandId":3})", std::nullopt},
      {"brand id and then id", R"({"brandId":3,"id":3})", std::nullopt},
      {"category id and brand id", R"({"categoryId":4,"brandId":3})", std::nullopt},
      {"brand id twice", R"({"brandId":null,"brandId":3})", std::nullopt},
      {"brand id as text", R"({"brandId":"3"})", std::nullopt},
      {"array of two", "[false,6]", std::nullopt},
      {"empty array", "[]", std::nullopt},
  });
}

// The page is the first level; 127 arrays and objects may be open at once, raw values
// included.
TEST(ProductPageReply, NestingBudgetCountsFromThePage) {
  const auto page_with_values = [](int depth) {
    return R"({"rows":[{"id":1,"values":)" + std::string(depth, '[') + std::string(depth, ']') + "}]}";
  };
  // Page, rows and product take three levels.
  EXPECT_TRUE(read_reply<ProductPage>(page_with_values(124)).has_value());
  EXPECT_FALSE(read_reply<ProductPage>(page_with_values(125)).has_value());
}

}  // namespace
}  // namespace brovik::api
