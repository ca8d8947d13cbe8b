#pragma once
// Catalogue products shaped like the ones a clothing shop imports: Cyrillic names, an
// article, EAN-13 barcodes, a photo address and a handful of characteristics.
#include <cstdint>
#include <string>
#include <vector>

#include "model/product.hpp"

namespace brovik::testing {

inline Product sample_product(std::uint64_t id) {
  static const char* const kKinds[] = {"Футболка мужская хлопковая", "Платье женское трикотажное миди",
                                       "Джинсы прямые с высокой посадкой", "Худи оверсайз с капюшоном",
                                       "Кроссовки беговые сетчатые"};
  static const char* const kColors[] = {"чёрный", "белый", "тёмно-синий", "бежевый", "зелёный"};
  static const char* const kSizes[] = {"XS", "S", "M", "L", "XL", "XXL"};
  const std::size_t k = id % 5;
  Product p;
  p.id = id;
  p.name = std::string(kKinds[k]) + ", " + kColors[(id / 5) % 5] + ", арт. " + std::to_string(100000 + id);
  p.article = "BRV-" + std::to_string(id * 7 % 100000) + "-" + kSizes[id % 6];
  const std::string ean = std::to_string(4600000000000ULL + id * 13);
  p.barcodes = {ean};
  if (id % 3 == 0) p.barcodes.push_back(std::to_string(2000000000000ULL + id));
  p.reference_price_minor = static_cast<std::int64_t>(99'00 + (id % 500) * 100);
  p.image_url = "https://basket-" + std::to_string(id % 20) + ".wbbasket.ru/vol" + std::to_string(id / 100000) +
                "/part" + std::to_string(id / 1000) + "/" + std::to_string(id) + "/images/big/1.webp";
  p.details.brand_id = 1000 + id % 40;
  p.details.marked = false;
  p.details.organization_id = 7;
  p.details.family_id = id / 6;
  p.details.variant_group_id = id / 30;
  p.details.category_id = 300 + k;
  p.details.size = kSizes[id % 6];
  p.details.color = kColors[(id / 5) % 5];
  p.details.attributes = {
      {"Состав", "95% хлопок, 5% эластан"},
      {"Страна производства", "Россия"},
      {"Уход за вещами", "стирка при 30 °C, не отбеливать"},
      {"Сезон", "всесезонный"},
  };
  if (id % 2 == 0) p.details.attributes.append("Особенности модели", "с \"карманами\" на молнии");
  return p;
}

inline std::vector<Product> sample_catalog(std::size_t count, std::uint64_t first_id = 1) {
  std::vector<Product> products;
  products.reserve(count);
  for (std::size_t i = 0; i < count; ++i) products.push_back(sample_product(first_id + i));
  return products;
}

}  // namespace brovik::testing
