#include "checkout/sale_from_receipt.hpp"

#include "checkout/texts.hpp"
#include "model/texts.hpp"

namespace brovik::checkout {

Result<Sale, SignInError> sale_from_receipt(const Intent& intent, const Receipt& receipt) {
  const auto refuse = [](std::string_view text) { return fail(SignInError::message(text)); };
  if (auto valid = validate_checkout_intent(intent); !valid) return refuse(valid.error());
  if (auto evidence = validate_fiscal_evidence(receipt.fiscal); !evidence) return refuse(evidence.error());
  if (receipt.fiscal.register_serial != intent.config.serial) return refuse(text::register_serial_mismatch);
  if (!plausible_moment(receipt.occurred_at)) return refuse(text::register_no_valid_answer);
  if (!receipt.printed) return refuse(text::receipt_not_printed);

  Sale sale;
  sale.operation_id = intent.operation_id;
  sale.number = sale_number(receipt.fiscal);
  sale.client_id = intent.client_id;
  sale.user_id = intent.user_id;
  sale.warehouse_id = intent.warehouse_id;
  sale.organization_id = intent.organization_id;
  sale.occurred_at = receipt.occurred_at;
  sale.lines.reserve(intent.draft.lines.size());
  for (const CartLine& line : intent.draft.lines)
    sale.lines.push_back({line.product.id, line.quantity, line.product.reference_price_minor.value_or(0)});
  sale.customer = intent.draft.customer;
  sale.total_minor = intent.total_minor;
  sale.fiscal = receipt.fiscal;
  if (auto verified = verify_saved_sale(sale); !verified) return refuse(verified.error());
  return sale;
}

}  // namespace brovik::checkout
