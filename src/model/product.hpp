#pragma once
// A card of the shop's catalogue as the workstation keeps it; also the product of a cart line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "model/attribute_list.hpp"
#include "model/json/record.hpp"

namespace brovik {

struct ProductDetails {
  std::optional<std::uint64_t> brand_id;
  std::optional<bool> marked;  // null: the catalogue did not say; only false may be sold
  std::optional<std::uint64_t> organization_id;
  std::optional<std::uint64_t> family_id;
  std::optional<std::uint64_t> variant_group_id;
  std::optional<std::uint64_t> category_id;
  std::string size;
  std::string color;
  AttributeList attributes;
  friend bool operator==(const ProductDetails&, const ProductDetails&) = default;
};

struct Product {
  std::uint64_t id = 0;
  std::string name;
  std::string article;
  std::vector<std::string> barcodes;
  std::optional<std::int64_t> reference_price_minor;  // kopecks; null when the card has no price
  std::optional<std::string> image_url;
  ProductDetails details;
  friend bool operator==(const Product&, const Product&) = default;
};

// Limits of one card and of a whole catalogue, in units of `product_size_estimate`.
inline constexpr std::uint64_t kMaxCardEstimate = 122'880;
inline constexpr std::uint64_t kMaxCatalogEstimate = 67'108'864;

// A measure of a card's size: 280, its texts' bytes, 48 per attribute and 24 per barcode.
std::uint64_t product_size_estimate(const Product& product);

// The one rule by which every place that takes a product in decides whether it is acceptable.
Result<void, std::string> validate_product_card(const Product& product);

// Running sum of card estimates over a catalogue, saturating; refuses past kMaxCatalogEstimate.
class CatalogSizeBudget {
 public:
  // False once the catalogue taken in so far is too large.
  bool add(const Product& product);

 private:
  std::uint64_t total_ = 0;
};

}  // namespace brovik

namespace brovik::json {

template <>
struct RecordSpec<ProductDetails> {
  static constexpr std::string_view name = "ProductDetails";
  static constexpr UnknownKeys unknown = UnknownKeys::Skip;
  static constexpr auto fields = std::tuple{
      optional("brand_id", &ProductDetails::brand_id),
      optional("marked", &ProductDetails::marked),
      optional("organization_id", &ProductDetails::organization_id),
      optional("family_id", &ProductDetails::family_id),
      optional("variant_group_id", &ProductDetails::variant_group_id),
      optional("category_id", &ProductDetails::category_id),
      required("size", &ProductDetails::size),
      required("color", &ProductDetails::color),
      required("attributes", &ProductDetails::attributes),
  };
};

template <>
struct RecordSpec<Product> {
  static constexpr std::string_view name = "Product";
  static constexpr UnknownKeys unknown = UnknownKeys::Skip;
  static constexpr auto fields = std::tuple{
      required("id", &Product::id),
      required("name", &Product::name),
      required("article", &Product::article),
      required("barcodes", &Product::barcodes),
      optional("reference_price_minor", &Product::reference_price_minor),
      defaulted("image_url", &Product::image_url),
      defaulted("details", &Product::details),
  };
};

BROVIK_JSON_EXTERN_RECORD(ProductDetails);
BROVIK_JSON_EXTERN_RECORD(Product);

}  // namespace brovik::json
