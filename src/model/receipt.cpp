#include "model/receipt.hpp"

#include "model/texts.hpp"

namespace brovik::checkout {

Result<void, std::string> check_receipt_evidence(const Receipt& receipt, const fiscal::Config& config) {
  if (auto evidence = validate_fiscal_evidence(receipt.fiscal); !evidence) return evidence;
  if (receipt.fiscal.register_serial != config.serial) return fail(std::string(text::register_serial_mismatch));
  if (!plausible_moment(receipt.occurred_at))
    return fail(std::string(text::register_no_valid_answer));
  return {};
}

}  // namespace brovik::checkout
