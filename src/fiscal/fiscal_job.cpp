#include "fiscal/fiscal_job.hpp"

#include <cassert>
#include <optional>

#include "base/texts.hpp"
#include "fiscal/journal.hpp"
#include "fiscal/shift.hpp"
#include "fiscal/texts.hpp"
#include "model/json/json.hpp"
#include "model/secret_json.hpp"
#include "model/texts.hpp"
#include "model/unicode_text.hpp"
#include "platform/capped_reader.hpp"
#include "platform/child_job.hpp"
#include "platform/child_kinds.hpp"
#include "platform/process_watchdog.hpp"
#include "platform/stream_sinks.hpp"

namespace brovik::fiscal {
namespace {

using platform::ChildKind;

// A refusal text longer than any of the fixed texts is not one of them.
constexpr std::size_t kMaxRefusalBytes = 1024;

// ---- the child ----

FiscalReply refusal(std::string_view text) { return FiscalReply{std::nullopt, std::string(text)}; }
// The command may have reached the register: the parent tells the cashier so.
FiscalReply unknown() { return FiscalReply{}; }

// Steps up to the journal's release; the journal, its lock and the job's copies (with their
// passwords) are released when this returns, before the reply is written.
FiscalReply run_child(const JobBudget& budget) {
  const std::size_t cap = platform::child_request_cap(ChildKind::FiscalJob);
  auto request = platform::read_child_request(cap);
  if (!request || request->size() > cap) return unknown();
  auto job = json::from_json_bytes<FiscalJob>(request->view());
  *request = Secret();  // the request's bytes are wiped whether or not they read
  if (!job) return unknown();

  const FiscalOperation operation = job->operation;
  if (auto valid = validate_fiscal_config(job->config); !valid) return refusal(valid.error());
  if (operation != FiscalOperation::Status && trim_white_space(job->config.cashier).empty())
    return refusal(text::shift_cashier_missing);
  auto journal = open_device_journal(job->config);
  if (!journal) return refusal(journal.error());

  // The status read sends nothing that changes the register, so its failure is told as it is.
  auto read = [&] {
    const FiscalJob status{job->config, FiscalOperation::Status, job->password};
    return query_fiscal_device(status, budget, {});
  }();
  if (!read) return refusal(read.error().text);
  auto pending = device_journal_pending(*journal, *read);
  if (!pending) return refusal(pending.error());
  if (operation == FiscalOperation::Status) {
    State state = std::move(*read);
    state.pending = *pending;
    return FiscalReply{std::move(state), std::nullopt};
  }
  if (*pending) return refusal(text::register_result_unknown);
  if (!shift_allows(operation, read->shift)) return refusal(text::shift_state_forbids);

  bool journaled = false;
  auto done = query_fiscal_device(*job, budget, [&]() -> Result<void, std::string> {
    if (auto recorded = record_device_command(*journal, operation); !recorded) return recorded;
    journaled = true;
    return {};
  });
  if (!done) {
    if (done.error().sent) return unknown();
    // Nothing reached the register: the entry goes again, and the cashier hears what stopped it.
    if (journaled && !clear_device_command(*journal)) return unknown();
    return refusal(done.error().text);
  }
  assert(journaled && "a shift command is journaled before it is sent");
  if (!shift_shows(operation, done->shift) || !clear_device_command(*journal)) return unknown();
  return FiscalReply{std::move(*done), std::nullopt};
}

// ---- the parent ----

Failure<FiscalFailure> settled(std::string_view text) { return fail(FiscalFailure{std::string(text), false}); }

// What a command that went wrong after its child got the job must say: a status read asks the
// register to change nothing, a shift command may have.
Failure<FiscalFailure> failed(FiscalOperation operation) {
  if (operation == FiscalOperation::Status) return settled(text::register_no_valid_answer);
  return fail(FiscalFailure{std::string(text::register_result_unknown), true});
}

FiscalResult run(const platform::ChildCommand& command, const FiscalJob& job) {
  Secret request = json::to_secret_json(job);
  auto run = platform::run_child_job(command, platform::child_job_limits(ChildKind::FiscalJob), std::move(request));
  if (!run) {
    // A child that did not start, or did not get its whole request, asked no register anything.
    if (run.error().step != platform::ChildJobStep::ReadReply) return settled(text::register_no_valid_answer);
    return failed(job.operation);
  }
  if (!run->clean()) return failed(job.operation);
  auto reply = json::from_json_bytes<FiscalReply>(run->reply.view());
  if (!reply) return failed(job.operation);
  if (!reply->state) {
    if (!reply->refused || reply->refused->empty() || reply->refused->size() > kMaxRefusalBytes)
      return failed(job.operation);
    // A refusal for an operation already unconfirmed keeps the cashier's mark on.
    const bool blocked = *reply->refused == text::register_result_unknown;
    return fail(FiscalFailure{std::move(*reply->refused), blocked});
  }
  if (reply->state->serial != job.config.serial) return failed(job.operation);
  return std::move(*reply->state);
}

}  // namespace

FiscalResult run_fiscal_job(const FiscalJob& job) {
  auto command = platform::own_child_command(ChildKind::FiscalJob);
  if (!command) return settled(text::register_no_valid_answer);
  return run(*command, job);
}

FiscalResult run_fiscal_job(const std::filesystem::path& program, const FiscalJob& job) {
  const platform::ChildCommand command{program, {std::string(platform::child_mode_switch(ChildKind::FiscalJob))}};
  return run(command, job);
}

void fiscal_job_child_main() {
  // A parent that has gone must not end us before the journal is written, and a hung driver
  // must not hold the journal's lock for ever.
  platform::ignore_broken_pipe();
  const JobBudget budget(platform::fiscal_job_budget());
  auto watchdog = platform::ProcessWatchdog::arm(*platform::child_watchdog(ChildKind::FiscalJob));
  const FiscalReply reply = watchdog ? run_child(budget) : refusal(text::register_no_valid_answer);
  platform::StdoutSink out;
  (void)json::write_json_to(out, reply);  // a failed write ends the work silently
}

}  // namespace brovik::fiscal
