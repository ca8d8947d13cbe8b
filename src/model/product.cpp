#include "model/product.hpp"

#include "base/limits.hpp"
#include "model/texts.hpp"

namespace brovik {

namespace {
constexpr std::size_t kMaxText = 4096;
constexpr std::size_t kMaxAttributes = 256;
constexpr std::size_t kMaxAttributeName = 512;
constexpr std::size_t kMaxBarcodes = 100;
constexpr std::size_t kMaxBarcode = 512;

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}
}  // namespace

std::uint64_t product_size_estimate(const Product& p) {
  std::uint64_t n = 280;
  n = saturating_add(n, p.name.size());
  n = saturating_add(n, p.article.size());
  n = saturating_add(n, p.details.size.size());
  n = saturating_add(n, p.details.color.size());
  if (p.image_url) n = saturating_add(n, p.image_url->size());
  for (const AttributeView a : p.details.attributes) n = saturating_add(n, 48 + a.name.size() + a.value.size());
  for (const auto& b : p.barcodes) n = saturating_add(n, 24 + b.size());
  return n;
}

Result<void, std::string> validate_product_card(const Product& p) {
  const auto& d = p.details;
  bool ok = product_size_estimate(p) <= kMaxCardEstimate && valid_id(p.id) && p.name.size() <= kMaxText &&
            p.article.size() <= kMaxText && d.size.size() <= kMaxText && d.color.size() <= kMaxText &&
            (!p.image_url || p.image_url->size() <= kMaxText) && d.attributes.size() <= kMaxAttributes &&
            p.barcodes.size() <= kMaxBarcodes &&
            (!p.reference_price_minor || (*p.reference_price_minor >= 0 && *p.reference_price_minor <= kMaxMoneyMinor));
  for (const AttributeView a : d.attributes) ok = ok && a.name.size() <= kMaxAttributeName && a.value.size() <= kMaxText;
  for (const auto& b : p.barcodes) ok = ok && b.size() <= kMaxBarcode;
  if (!ok) return fail(std::string(text::invalid_product_card));
  return {};
}

bool CatalogSizeBudget::add(const Product& product) {
  total_ = saturating_add(total_, product_size_estimate(product));
  return total_ <= kMaxCatalogEstimate;
}

}  // namespace brovik

BROVIK_JSON_RECORD_INSTANCES(brovik::ProductDetails);
BROVIK_JSON_RECORD_INSTANCES(brovik::Product);
