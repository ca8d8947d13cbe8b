#pragma once
// The parent's side of the receipt job: every register step of a sale runs in a short-lived
// child, the program's own executable started with "--receipt-job", which gets one ReceiptJob
// on its standard input and answers with one ReceiptReply on its standard output. The call
// refuses registers that cannot sell, runs the child under its deadline (90 s), and turns the
// reply into the register's receipt, success without a receipt, or the cashier's message.
// When it returns the child has ended and been reaped, on every path.
#include <filesystem>
#include <optional>

#include "base/result.hpp"
#include "base/secret.hpp"
#include "base/sign_in_error.hpp"
#include "checkout/receipt_records.hpp"
#include "model/intent.hpp"

namespace brovik::checkout {

// A receipt, nothing (a passed preflight, an acknowledged sale), or a Message with one of the
// fixed texts. A job that may have left an operation on the register without a confirmed
// outcome says so with the unknown-result text; one that provably reached no register (the
// child not started, a refusal before the journal) says what stopped it.
using ReceiptJobResult = Result<std::optional<Receipt>, SignInError>;

// A print that found the sale's receipt made without its fiscal sign and shift number fails with
// SignInError::RequisitesRequired and the receipt's number; a Resume that carries the requisites
// the cashier typed from that receipt completes it.
//
// Blocks its caller for the whole job. The password is handed on to the child and wiped with
// the request.
ReceiptJobResult run_receipt_job(const Intent& intent, ReceiptAction action, const Secret& password,
                                 const std::optional<PrintedRequisites>& requisites = std::nullopt);

// The same with the child started from `program` with "--receipt-job": the shipped executable
// when the caller is not it (the tests).
ReceiptJobResult run_receipt_job(const std::filesystem::path& program, const Intent& intent, ReceiptAction action,
                                 const Secret& password,
                                 const std::optional<PrintedRequisites>& requisites = std::nullopt);

}  // namespace brovik::checkout
