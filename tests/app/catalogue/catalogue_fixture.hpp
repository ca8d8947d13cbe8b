/*
 * Describes test products as plain Item records whose fields default to empty, so a case sets only
 * the fields it needs. product_of copies an Item into the nested fields of a Product. products_of
 * converts a whole list in order.
 */
#pragma once
// Products for the catalogue's tests, each made with only what a case needs.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/product.hpp"

namespace brovik::testing {

struct Item {
  std::uint64_t id = 0;
  std::string name = {};
  std::optional<std::uint64_t> family = {};
  std::optional<std::uint64_t> variant_group = {};
  std::string size = {};
  std::string color = {};
  std::vector<std::string> barcodes = {};
  std::vector<Attribute> attributes = {};
  std::string article = {};
};

inline Product product_of(const Item& item) {
  Product p;
  p.id = item.id;
  p.name = item.name;
  p.article = item.article.empty() ? "ART-" + std::to_string(item.id) : item.article;
  p.barcodes = item.barcodes;
  p.details.family_id = item.family;
  p.details.variant_group_id = item.variant_group;
  p.details.size = item.size;
  p.details.color = item.color;
  p.details.attributes = AttributeList(item.attributes);
  return p;
}

inline std::vector<Product> products_of(const std::vector<Item>& items) {
  std::vector<Product> out;
  for (const Item& item : items) out.push_back(product_of(item));
  return out;
}

}  // namespace brovik::testing
