#pragma once
// The fiscal job: every register command of a shift (status, open shift, close shift) runs in
// a short-lived child, the program's own executable started with "--fiscal-job", which reads
// one FiscalJob on its standard input and answers with one FiscalReply on its standard output.
//
// The child holds the register journal's lock for its whole run, reads the register's state,
// refuses a command that an unconfirmed earlier operation or the shift forbids, journals the
// command just before the driver sends it, confirms the new shift and clears the entry. An
// entry left behind (a lost reply, a crash, the parent's kill) blocks every shift command on
// that register, and marks every status pending, until a status read shows its effect.
//
// Time: the parent waits 45 s. The child's own work is cut to a budget of 40 s from its
// start (every driver host run and every request to a register gets what is left, never more
// than its own limit), and a watchdog ends the child 47 s after its start whatever it is doing,
// so a register command never runs on after the parent has given up and the lock is free.
#include <filesystem>
#include <string>

#include "base/result.hpp"
#include "model/register_records.hpp"

namespace brovik::fiscal {

// Why a command failed, as the cashier is told: the text, and whether the register may now
// hold an operation without a confirmed outcome (the window then tells the cashier not to
// repeat it). A failure that provably sent nothing to the register carries its own text and
// no such mark.
struct FiscalFailure {
  std::string text;
  bool unconfirmed = false;
  friend bool operator==(const FiscalFailure&, const FiscalFailure&) = default;
};

using FiscalResult = Result<State, FiscalFailure>;

// The parent's side: blocks its caller for the whole job; when it returns the child has ended
// and been reaped. The job's password goes to the child inside the wiped request.
FiscalResult run_fiscal_job(const FiscalJob& job);
// The same with the child started from `program` (the shipped executable, for the tests).
FiscalResult run_fiscal_job(const std::filesystem::path& program, const FiscalJob& job);

// The child's side, run when the first argument is "--fiscal-job"; the process then ends with
// exit code 0 whatever the outcome.
void fiscal_job_child_main();

}  // namespace brovik::fiscal
