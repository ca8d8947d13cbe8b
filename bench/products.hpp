/*
 * Builds `count` synthetic products whose every field comes from the index alone, so equal counts
 * give equal products. Names and colours cycle every 5, sizes every 6 and categories every 12,
 * which spreads the values across the catalogue.
 */
#pragma once
// Realistic catalogue pages for the benchmarks: Cyrillic names, characteristics, barcodes.
#include <string>
#include <vector>

#include "model/product.hpp"

namespace brovik::bench {

inline std::vector<Product> realistic_products(std::size_t count) {
  static const char* kNames[] = {"Футболка мужская хлопковая", "Платье летнее с поясом", "Кроссовки беговые",
                                 "Джинсы прямого кроя", "Куртка демисезонная «Север»"};
  static const char* kColors[] = {"чёрный", "белый", "синий", "красный", "бежевый"};
  static const char* kSizes[] = {"XS", "S", "M", "L", "XL", "48-50"};
  std::vector<Product> products;
  products.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    Product p;
    p.id = 100'000 + i;
    p.name = std::string(kNames[i % 5]) + " арт. " + std::to_string(i);
    p.article = "BRV-" + std::to_string(700'000 + i);
    // The first barcode steps by 7 per index and the second by 1, so no two indexes share a code.
    // For i = 3 the codes are "46" + "10000000021" and "29" + "10000000003".
    p.barcodes = {"46" + std::to_string(10'000'000'000 + i * 7), "29" + std::to_string(10'000'000'000 + i)};
    // The price cycles over 50 steps of 1,000. For i = 49 it is 99,900 + 49,000 = 148,900, and i =
    // 50 wraps back to 99,900.
    p.reference_price_minor = static_cast<std::int64_t>(99'900 + (i % 50) * 1'000);
    // Indexes divisible by 3 (0, 3, 6, …) leave image_url unset, so a third of the products have
    // no photo.
    if (i % 3 != 0) p.image_url = "https://basket-01.wbbasket.ru/vol" + std::to_string(i) + "/images/big/1.webp";
    p.details.brand_id = 10 + i % 40;
    p.details.marked = false;
    p.details.organization_id = 5;
    // Ten consecutive indexes share a family: i = 0..9 give 1000, and i = 10..19 give 1001.
    p.details.family_id = 1'000 + i / 10;
    p.details.category_id = 300 + i % 12;
    p.details.size = kSizes[i % 6];
    p.details.color = kColors[i % 5];
    p.details.attributes = {{"Состав", "хлопок 95%, эластан 5%"},
                            {"Страна производства", "Россия"},
                            {"Уход за вещами", "стирка при 30 \u00b0C, не отбеливать"},
                            {"Сезон", "лето"}};
    products.push_back(std::move(p));
  }
  return products;
}

}  // namespace brovik::bench
