#include "fiscal/shtrih/shtrih_driver.hpp"

#include <algorithm>

#include "base/texts.hpp"
#include "fiscal/texts.hpp"
#include "model/json/json.hpp"
#include "model/secret_json.hpp"
#include "model/texts.hpp"
#include "platform/child_job.hpp"
#include "platform/child_kinds.hpp"

namespace brovik::fiscal {
namespace {

using platform::ChildKind;

// What the host's run gave, as the Part's failure table reads it; `failed` says whether the
// command may have reached the register.
ShiftResult read_reply(const platform::ChildJobOutcome& run, const FiscalJob& job, Failure<ShiftFailure> (*failed)(std::string_view)) {
  if (!run.clean()) return failed(text::register_no_valid_answer);
  const auto reply = json::from_json_bytes<FiscalReply>(run.reply.view());
  if (!reply) return failed(text::unsupported_format);
  if (!reply->state) return failed(text::register_no_valid_answer);
  if (reply->state->serial != job.config.serial) return failed(text::register_serial_mismatch);
  State state = *reply->state;
  state.pending = false;
  return state;
}

}  // namespace

bool shtrih_password_valid(std::string_view password) {
  return !password.empty() && password.size() <= 8 &&
         std::all_of(password.begin(), password.end(), [](char c) { return c >= '0' && c <= '9'; });
}

ShiftResult run_shtrih_shift_command(const FiscalJob& job, const JobBudget& budget,
                                     const BeforeShiftCommand& before_command) {
  // Refused before anything is started: the register never sees a password it cannot take.
  if (!shtrih_password_valid(job.password.view())) return refused(text::shtrih_password_invalid);
  const bool command = job.operation != FiscalOperation::Status;
  platform::ChildJobLimits limits = platform::child_job_limits(ChildKind::ShtrihDriver);
  limits.deadline = std::min(limits.deadline, budget.left());
  if (budget.spent()) return refused(text::register_no_valid_answer);
  // The host reads the session and sends the command in one run, so the command is journaled
  // before the host starts.
  if (command) {
    if (auto journaled = before_command(); !journaled) return refused(journaled.error());
  }
  const auto failed = command ? &unconfirmed : &refused;

  Secret request = json::to_secret_json(job);
  auto run = platform::run_child_job(platform::shtrih_driver_host(), limits, std::move(request));
  if (!run) {
    // A host that never started read nothing; one that did may have got the whole job.
    if (run.error().step == platform::ChildJobStep::Start) return refused(text::register_no_valid_answer);
    return failed(text::register_no_valid_answer);
  }
  return read_reply(*run, job, failed);
}

}  // namespace brovik::fiscal
