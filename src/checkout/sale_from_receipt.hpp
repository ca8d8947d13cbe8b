#pragma once
// The sale that is stored and sent, built from the checkout's intent and the receipt the
// register reported for it. Whoever builds it applies every check of both first.
#include "base/result.hpp"
#include "base/sign_in_error.hpp"
#include "model/intent.hpp"
#include "model/receipt.hpp"
#include "model/sale.hpp"

namespace brovik::checkout {

// The sale, or the first failing check's text: the intent's check, the receipt's requisites,
// this register, a plausible time, and the paper printed (an unprinted receipt is finished by
// the next print job, not sold).
Result<Sale, SignInError> sale_from_receipt(const Intent& intent, const Receipt& receipt);

}  // namespace brovik::checkout
