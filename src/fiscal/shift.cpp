/*
 * Runs a shift job on a register: `query_fiscal_device` picks the family's driver, and
 * `run_shift_job` is the step-by-step frame a driver can use around its own status and command
 * calls. Failures before the command is sent are built with `refused` and later ones with
 * `unconfirmed`, so the caller knows whether the register may have changed. `JobBudget` bounds the
 * job by a steady-clock deadline.
 */
#include "fiscal/shift.hpp"

#include <algorithm>

#include "fiscal/atol/atol_driver.hpp"
#include "fiscal/evotor/evotor_driver.hpp"
#include "fiscal/shtrih/shtrih_driver.hpp"
#include "fiscal/viki/viki_driver.hpp"
#include "model/texts.hpp"

namespace brovik::fiscal {

std::chrono::milliseconds JobBudget::left() const {
  // Rounding up keeps a fraction of a millisecond from reading as spent: 0.4 ms left gives 1 ms,
  // while a passed deadline is clamped to 0.
  const auto rest = std::chrono::ceil<std::chrono::milliseconds>(until_ - Clock::now());
  return std::max(rest, std::chrono::milliseconds(0));
}

Failure<ShiftFailure> refused(std::string_view text) { return fail(ShiftFailure{std::string(text), false}); }
Failure<ShiftFailure> unconfirmed(std::string_view text) { return fail(ShiftFailure{std::string(text), true}); }

bool shift_allows(FiscalOperation operation, ShiftState shift) {
  switch (operation) {
    case FiscalOperation::Status: return true;
    case FiscalOperation::OpenShift: return shift == ShiftState::Closed;
    case FiscalOperation::CloseShift: return shift == ShiftState::Open || shift == ShiftState::Expired;
  }
  return false;
}

bool shift_shows(FiscalOperation operation, ShiftState shift) {
  switch (operation) {
    case FiscalOperation::Status: return true;
    case FiscalOperation::OpenShift: return shift == ShiftState::Open;
    case FiscalOperation::CloseShift: return shift == ShiftState::Closed;
  }
  return false;
}

ShiftResult run_shift_job(FiscalOperation operation, const JobBudget& budget, const StatusRead& status,
                          const BeforeShiftCommand& before_command, const ShiftCommand& command) {
  auto before = status();
  if (!before) return refused(before.error());
  if (operation == FiscalOperation::Status) return std::move(*before);
  // Each check before `command` runs fails as refused, so nothing that can change the register has
  // been sent; `before_command` comes last so the journal entry is written only for a command that
  // will really go out.
  if (!shift_allows(operation, before->shift)) return refused(text::shift_state_forbids);
  if (budget.spent()) return refused(text::register_no_valid_answer);
  if (auto journaled = before_command(); !journaled) return refused(journaled.error());
  // The command's own failure keeps its `sent` flag as it reported it.
  if (auto done = command(); !done) return fail(std::move(done).error());
  auto after = status();
  // From here the command may have reached the register, so failures are unconfirmed.
  if (!after) return unconfirmed(after.error());
  if (!shift_shows(operation, after->shift)) return unconfirmed(text::register_no_valid_answer);
  return std::move(*after);
}

ShiftResult query_fiscal_device(const FiscalJob& job, const JobBudget& budget, const BeforeShiftCommand& before_command) {
  switch (job.config.kind) {
    case FiscalKind::Atol: return atol_job(job, budget, before_command);
    case FiscalKind::Evotor: return evotor_job(job, budget, before_command);
    case FiscalKind::Shtrih: return run_shtrih_shift_command(job, budget, before_command);
    case FiscalKind::Dreamkas: return viki_job(job, budget, before_command);
  }
  return refused(text::register_no_valid_answer);
}

}  // namespace brovik::fiscal
