// One server product turned into the workstation's card, field by field.
#include <gtest/gtest.h>

#include "api/catalog_import.hpp"
#include "api/texts.hpp"
#include "base/service_origin.hpp"
#include "base/texts.hpp"
#include "model/json/json.hpp"
#include "model/texts.hpp"
#include "product_mapping/texts.hpp"

namespace brovik::api {
namespace {

constexpr std::string_view kBase = "https://localhost:8443/sb01/";

Result<Product, SignInError> converted(std::string_view json) {
  auto row = json::from_json_bytes<CatalogProduct>(json);
  EXPECT_TRUE(row.has_value()) << json;
  if (!row) return fail(SignInError::unsupported_format());
  return convert_catalog_product(std::move(row).value(), kBase);
}

Product card(std::string_view json) {
  auto p = converted(json);
  EXPECT_TRUE(p.has_value()) << json << ": " << p.error().display();
  return p ? std::move(p).value() : Product{};
}

TEST(CatalogProductCard, NameArticleBarcodesAndPriceComeFromTheProductOrItsModel) {
  struct Case {
    std::string_view json;
    std::string name, article;
    std::vector<std::string> barcodes;
    std::optional<std::int64_t> price;
  };
  const Case cases[] = {
      {R"({"id":1,"name":"Кеды","article":"K-1","price":1250})", "Кеды", "K-1", {}, 125000},
      {R"({"id":1,"name":" \n","view":{"model":{"title":"","name":"Модель"}}})", "", "", {}, std::nullopt},
      {R"({"id":1,"view":{"model":{"name":"Модель","article":"M-1","price":199.9}}})", "Модель", "M-1", {}, 19990},
      {R"({"id":1,"name":"\u00a0","article":""})", "Без названия", "", {}, std::nullopt},
      {R"({"id":1,"name":" x ","view":{"model":{"article":"M-1"}},"price":0.001})", " x ", "M-1", {}, std::nullopt},
      {R"({"id":1,"price":1250.0,"view":{"model":{"price":5}}})", "Без названия", "", {}, 125000},
      {R"({"id":1,"price":-5,"view":{"model":{"price":5}}})", "Без названия", "", {}, std::nullopt},
      {R"({"id":1,"price":1e3})", "Без названия", "", {}, 100000},
      {R"({"id":1,"barcode":"123","barcodes":[{"barcode":"123"},["045"]]})", "Без названия", "", {"045", "123"}, std::nullopt},
      {R"({"id":1,"barcode":"","barcodes":[]})", "Без названия", "", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const Product p = card(c.json);
    EXPECT_EQ(p.name, c.name);
    EXPECT_EQ(p.article, c.article);
    EXPECT_EQ(p.barcodes, c.barcodes);
    EXPECT_EQ(p.reference_price_minor, c.price);
  }
}

TEST(CatalogProductCard, DetailsComeFromTheViewAndTheModel) {
  const Product full = card(R"({"id":7,"organizationId":301,"size":"M","productViewId":55,
      "view":{"id":56,"color":"синий","model":{"id":900,"brand":{"brandId":40001,"name":"Север"},
      "category":{"categoryId":1101,"name":"Футболки"}}}})");
  ProductDetails expected;
  expected.brand_id = 40001;
  expected.marked = false;
  expected.organization_id = 301;
  expected.family_id = 900;
  expected.variant_group_id = 55;
  expected.category_id = 1101;
  expected.size = "M";
  expected.color = "синий";
  expected.attributes = {{"Бренд", "Север"}, {"Категория", "Футболки"}};
  EXPECT_EQ(full.details, expected);

  EXPECT_EQ(card(R"({"id":7,"view":{"id":56,"model":{"category":{"marked":true}}}})").details.variant_group_id, 56u);
  EXPECT_EQ(card(R"({"id":7,"view":{"model":{"category":{"marked":true}}}})").details.marked, true);
  // Without a category nothing is known of the marking.
  EXPECT_EQ(card(R"({"id":7,"view":{"model":{}}})").details.marked, std::nullopt);
  EXPECT_EQ(card(R"({"id":7})").details, ProductDetails{});
}

TEST(CatalogProductCard, CharacteristicsComeFromModelThenViewThenProduct) {
  const Product p = card(R"({"id":7,
      "params":"{\"9\":[{\"paramName\":\"Вес\",\"longValue\":300,\"unit\":{\"name\":\"г\"}}]}",
      "paramValues":{"1":[{"paramName":"Бренд","stringValue":"Юг"}]},
      "values":{"2":[{"paramName":"never","stringValue":"used"}]},
      "view":{"params":"  \n ","values":[{"paramId":5,"paramName":"Цвет","option":{"name":"синий"}}],
        "model":{"brand":{"name":"Север"},"category":{"name":""},"materials":"хлопок","description":"Мягкая",
          "params":"[{\"paramName\":\"Сезон\",\"stringValue\":\"лето\"}]",
          "values":{"3":[{"paramName":"Страна","option":{"name":"Россия"}}]}}}})");
  EXPECT_EQ(p.details.attributes, (AttributeList{{"Бренд", "Юг"},
                                                 {"Состав", "хлопок"},
                                                 {"Описание", "Мягкая"},
                                                 {"Сезон", "лето"},
                                                 {"Страна", "Россия"},
                                                 {"Цвет", "синий"},
                                                 {"Вес", "300 г"}}));
}

TEST(CatalogProductCard, ACardThatCannotBeKeptFailsWithItsText) {
  const auto nested = [](int depth) {
    return R"({"id":7,"params":")" + std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']') + R"("})";
  };
  const std::string blank_long = R"({"id":7,"params":")" + std::string(131'073, ' ') + R"("})";
  const std::string mostly_blank = R"({"id":7,"params":"[)" + std::string(131'071, ' ') + R"(]"})";
  const std::string just_fits = R"({"id":7,"params":"[)" + std::string(131'070, ' ') + R"(]"})";
  struct Case {
    std::string_view name;
    std::string json;
    std::optional<std::string_view> error;
  };
  const Case cases[] = {
      {"params of 131,073 blank bytes are skipped", blank_long, std::nullopt},
      {"params of 131,072 bytes", just_fits, std::nullopt},
      {"params of 131,073 bytes, mostly blank", mostly_blank, text::too_many_characteristics},
      {"params that are no JSON", R"({"id":7,"params":"{\"1\":"})", text::unsupported_format},
      {"params nested 127 deep", nested(127), std::nullopt},
      {"params nested 128 deep", nested(128), text::unsupported_format},
      {"a characteristic limit", R"({"id":7,"paramValues":{"1":[{"paramName":")" + std::string(513, 'n') +
                                     R"(","stringValue":"x"}]}})",
       text::characteristic_too_long},
      {"identifier 0", R"({"id":0})", text::invalid_product_card},
      {"identifier above 2^63-1", R"({"id":9223372036854775808})", text::invalid_product_card},
      {"a name of 4097 bytes", R"({"id":7,"name":")" + std::string(4097, 'n') + R"("})", text::invalid_product_card},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto p = converted(c.json);
    if (c.error) {
      ASSERT_FALSE(p);
      EXPECT_EQ(p.error(), SignInError::message(*c.error));
    } else {
      EXPECT_TRUE(p) << p.error().display();
    }
  }
}

}  // namespace
// The view's main image on the account's own service first, then its address, then the
// view's address; whatever the photo rules refuse is skipped, and what is kept is in its
// normal form.
TEST(CatalogProductCard, ThePhotoIsTheFirstAddressThePhotoRulesAccept) {
  const std::string base = "https://" + std::string(build::service_host) + "/sb01/";
  const std::string endpoint = base + "files/image?path=products%2F1%2Fmain.jpg&width=640&height=640";
  const std::string market = "https://ir.ozone.ru/s3/p.jpg";
  struct Case {
    std::string_view name;
    std::string view;
    std::optional<std::string> url;
  };
  const Case cases[] = {
      {"a path below the account's address", R"({"mainImage":{"path":"products/1/main.jpg","url":")" + market + R"("}})",
       endpoint},
      {"a path that is refused, then the image's address",
       R"({"mainImage":{"path":"../secret","url":")" + market + R"("}})", market},
      {"the service's address at another size",
       R"({"mainImage":{"url":")" + base + R"(files/image?path=products/1/main.jpg&width=320&height=320"}})", endpoint},
      {"the image's address refused, then the view's",
       R"({"mainImage":{"url":"https://example.com/p.jpg"},"mainImageUrl":"https://IR.ozone.ru/s3/p.jpg"})", market},
      {"only the view's address", R"({"mainImageUrl":")" + market + R"("})", market},
      {"a marketplace address over http", R"({"mainImageUrl":"http://ir.ozone.ru/s3/p.jpg"})", std::nullopt},
      {"a loopback address", R"({"mainImage":{"url":"https://127.0.0.1/p.jpg"}})", std::nullopt},
      {"every address refused", R"({"mainImage":{"path":"/abs.jpg","url":"ftp://ir.ozone.ru/p.jpg"}})", std::nullopt},
      {"no image", R"({"color":"синий"})", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto row = json::from_json_bytes<CatalogProduct>(R"({"id":7,"view":)" + c.view + "}");
    ASSERT_TRUE(row);
    const auto p = convert_catalog_product(std::move(row).value(), base);
    ASSERT_TRUE(p) << p.error().display();
    EXPECT_EQ(p->image_url, c.url);
  }
  // A service path needs the account's address on the service's own host.
  EXPECT_EQ(card(R"({"id":7,"view":{"mainImage":{"path":"products/1/main.jpg"}}})").image_url, std::nullopt);
}

}  // namespace brovik::api
