#include "checkout/receipt_job.hpp"

#include "base/texts.hpp"
#include "checkout/texts.hpp"
#include "fiscal/sale.hpp"
#include "fiscal/texts.hpp"
#include "model/sale.hpp"
#include "model/secret_json.hpp"
#include "model/texts.hpp"
#include "platform/child_job.hpp"
#include "platform/child_kinds.hpp"

namespace brovik::checkout {
namespace {

using platform::ChildKind;

Failure<SignInError> refuse(std::string_view text) { return fail(SignInError::message(text)); }

// What a job that went wrong after its child started must say: a preflight never asks the
// register to do anything, every other step may have.
std::string_view failure_text(ReceiptAction action) {
  return action == ReceiptAction::Preflight ? text::register_no_valid_answer : text::register_result_unknown;
}

std::string_view problem_text(ProblemKind problem) {
  switch (problem) {
    case ProblemKind::OpenShift: return text::open_shift_before_payment;
    case ProblemKind::Organization: return text::register_inn_mismatch;
    case ProblemKind::Tax: return text::vat_not_supported_by_register;
    case ProblemKind::OpenDocument: return text::register_document_open;
    case ProblemKind::Connection: return text::register_no_valid_answer;
    case ProblemKind::Unknown: return text::register_result_unknown;
    case ProblemKind::Busy: return text::register_busy;
    case ProblemKind::Requisites: break;  // a kind of failure of its own, with its number
  }
  return text::register_result_unknown;
}

// Only a print of the sale can find its receipt made without its requisites, and the number it
// names must be one a fiscal storage gives; anything else is a reply that cannot be trusted.
ReceiptJobResult requisites_wanted(const ReceiptReply& reply, ReceiptAction action, std::string_view failed) {
  const bool printing = action == ReceiptAction::Print || action == ReceiptAction::Resume;
  const bool numbered = reply.document && *reply.document >= 1 && *reply.document <= fiscal::kMaxDocumentNumber;
  if (!printing || !numbered) return refuse(failed);
  return fail(SignInError::requisites_required(*reply.document));
}

// An unknown result the child did not read, because the register's service may still carry the
// operation out, tells from when the register may be read. Only a print's can, and only a moment
// a stored time can be; any other is the unknown result, as the same reply without the moment.
ReceiptJobResult unknown_until(const ReceiptReply& reply, ReceiptAction action) {
  const bool printing = action == ReceiptAction::Print || action == ReceiptAction::Resume;
  if (!printing || !plausible_moment(*reply.readable_from)) return refuse(problem_text(ProblemKind::Unknown));
  return fail(SignInError::register_settling(*reply.readable_from));
}

bool supported(fiscal::FiscalKind kind) { return kind == fiscal::FiscalKind::Atol || kind == fiscal::FiscalKind::Dreamkas; }

ReceiptJobResult run(const platform::ChildCommand& command, const Intent& intent, ReceiptAction action,
                     const Secret& password, const std::optional<PrintedRequisites>& requisites) {
  const std::string_view failed = failure_text(action);
  Secret request = json::to_secret_json(ReceiptJob{intent, action, password, requisites});
  auto run = platform::run_child_job(command, platform::child_job_limits(ChildKind::ReceiptJob), std::move(request));
  if (!run) {
    // A child that did not start, or did not get its whole request, read nothing and so
    // asked no register for anything.
    if (run.error().step != platform::ChildJobStep::ReadReply) return refuse(text::register_no_valid_answer);
    return refuse(failed);
  }
  if (!run->clean()) return refuse(failed);
  const auto reply = json::from_json_bytes<ReceiptReply>(run->reply.view());
  if (!reply) return refuse(failed);
  if (!reply->ok) {
    if (reply->problem == ProblemKind::Requisites) return requisites_wanted(*reply, action, failed);
    if (reply->problem == ProblemKind::Unknown && reply->readable_from) return unknown_until(*reply, action);
    return refuse(reply->problem ? problem_text(*reply->problem) : failed);
  }
  if (reply->receipt) {
    if (auto checked = check_receipt_evidence(*reply->receipt, intent.config); !checked) return refuse(checked.error());
    return std::optional<Receipt>(*reply->receipt);
  }
  if (action == ReceiptAction::Print || action == ReceiptAction::Resume) return refuse(failed);
  return std::optional<Receipt>();
}

}  // namespace

ReceiptJobResult run_receipt_job(const Intent& intent, ReceiptAction action, const Secret& password,
                                 const std::optional<PrintedRequisites>& requisites) {
  if (!supported(intent.config.kind)) return refuse(text::fiscal_sale_unsupported_here);
  auto command = platform::own_child_command(ChildKind::ReceiptJob);
  if (!command) return refuse(text::register_no_valid_answer);
  return run(*command, intent, action, password, requisites);
}

ReceiptJobResult run_receipt_job(const std::filesystem::path& program, const Intent& intent, ReceiptAction action,
                                 const Secret& password, const std::optional<PrintedRequisites>& requisites) {
  if (!supported(intent.config.kind)) return refuse(text::fiscal_sale_unsupported_here);
  const platform::ChildCommand command{program, {std::string(platform::child_mode_switch(ChildKind::ReceiptJob))}};
  return run(command, intent, action, password, requisites);
}

}  // namespace brovik::checkout
