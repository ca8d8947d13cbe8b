#include "model/cart.hpp"

#include <algorithm>

#include "model/texts.hpp"

namespace brovik {

Result<void, std::string> add_cart_line(std::vector<CartLine>& lines, const Product& product) {
  if (auto card = validate_product_card(product); !card) return card;
  const auto same = std::find_if(lines.begin(), lines.end(), [&](const CartLine& l) { return l.product.id == product.id; });
  if (same != lines.end()) {
    if (same->quantity >= kMaxLineQuantity) return fail(std::string(text::cart_quantity_limit));
    ++same->quantity;
    return {};
  }
  if (lines.size() >= kMaxCartLines) return fail(std::string(text::cart_too_many_lines));
  lines.push_back(CartLine{product, 1});
  return {};
}

bool product_repeats_earlier(std::span<const CartLine> lines, std::size_t i) {
  return std::any_of(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(i),
                     [&](const CartLine& l) { return l.product.id == lines[i].product.id; });
}

}  // namespace brovik

BROVIK_JSON_RECORD_INSTANCES(brovik::CartLine);
BROVIK_JSON_RECORD_INSTANCES(brovik::Draft);
