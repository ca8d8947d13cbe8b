#include "model/intent.hpp"

#include <algorithm>

#include "base/limits.hpp"
#include "base/texts.hpp"
#include "model/code_points.hpp"
#include "model/sale.hpp"
#include "model/text_helpers.hpp"
#include "model/texts.hpp"
#include "model/unicode_text.hpp"

namespace brovik {

namespace {

Failure<std::string> payment_failure() { return fail(std::string(text::payment_check_failed)); }

bool valid_inn(std::string_view inn) {
  return (inn.size() == 10 || inn.size() == 12) && all_ascii_digits(inn);
}

// Everything that makes the amounts and identities of a payment trustworthy.
bool payment_consistent(const Intent& in) {
  if (!valid_operation_id(in.operation_id)) return false;
  if (!valid_id(in.created_at) || !valid_id(in.organization_id) || !valid_id(in.warehouse_id) ||
      !valid_id(in.client_id) || !valid_id(in.user_id))
    return false;
  const auto& lines = in.draft.lines;
  if (lines.empty() || lines.size() > kMaxCartLines) return false;
  if (in.total_minor < 1 || in.total_minor > kMaxMoneyMinor) return false;
  // Every line priced, no overflow, and the prices add up to what the cashier asks for.
  return cart_total_minor(lines) == in.total_minor && in.received_minor >= in.total_minor &&
         in.received_minor <= kMaxMoneyMinor;
}

}  // namespace

Result<void, std::string> validate_checkout_intent(const Intent& in) {
  if (in.tender == Tender::Card) return fail(std::string(text::card_payment_unavailable));
  if (!payment_consistent(in)) return payment_failure();
  const auto& lines = in.draft.lines;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Product& product = lines[i].product;
    if (auto card = validate_product_card(product); !card) return card;
    if (product.details.organization_id != in.organization_id || lines[i].quantity < 1 ||
        lines[i].quantity > kMaxLineQuantity || product_repeats_earlier(lines, i) ||
        trim_white_space(product.name).empty() ||
        has_control_character(product.name))
      return payment_failure();
  }
  if (!valid_inn(in.seller_inn)) return payment_failure();
  const bool all_unmarked =
      std::all_of(lines.begin(), lines.end(), [](const CartLine& l) { return l.product.details.marked == false; });
  if (!all_unmarked) return fail(std::string(text::marked_product_refused));
  if (auto config = fiscal::validate_fiscal_config(in.config); !config) return config;
  if (!in.settings.system || !in.settings.vat || !in.settings.card_prices_rub)
    return fail(std::string(text::sale_settings_incomplete));
  if (trim_white_space(in.config.cashier).empty()) return fail(std::string(text::cashier_missing));
  if (in.draft.customer) {
    if (auto customer = validate_customer(*in.draft.customer); !customer) return customer;
  }
  const auto text = encode_intent(in);
  if (!text) return fail(std::string(text::unsupported_format));
  if (text->size() > kMaxRecordJsonBytes) return payment_failure();
  return {};
}

}  // namespace brovik

BROVIK_JSON_RECORD_INSTANCES(brovik::Intent);
