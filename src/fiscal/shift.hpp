#pragma once
// The shift commands on a register (status, open shift, close shift), as the fiscal job's
// child asks them of a driver. Every driver connects, compares the register's serial number
// with the connection's, reads the shift, does the command and reads the shift back; the
// state it returns has `pending` false.
//
// A driver calls the caller back once, just before it sends a shift command, after it has
// read the register and found that the shift allows the command. The child writes the
// command into the register journal there, so the journal's entry precedes anything that can
// change the register, and a failure before the call provably changed nothing.
#include <chrono>
#include <functional>
#include <string>

#include "base/result.hpp"
#include "model/register_records.hpp"

namespace brovik::fiscal {

// What is left of the child's own time. The drivers cut every wait they control (a driver
// host run, a request to a register) to it; a driver library's calls are not theirs to cut.
class JobBudget {
 public:
  using Clock = std::chrono::steady_clock;
  explicit JobBudget(std::chrono::milliseconds total) : until_(Clock::now() + total) {}
  // Zero once spent.
  std::chrono::milliseconds left() const;
  bool spent() const { return left().count() == 0; }

 private:
  Clock::time_point until_;
};

// A driver's failure: one of the register side's fixed texts, and whether the shift command
// may have reached the register (false: nothing that can change the register was sent).
struct ShiftFailure {
  std::string text;
  bool sent = false;
  friend bool operator==(const ShiftFailure&, const ShiftFailure&) = default;
};

using ShiftResult = Result<State, ShiftFailure>;

// A failure here ends the command with its text before it is sent.
using BeforeShiftCommand = std::function<Result<void, std::string>()>;

Failure<ShiftFailure> refused(std::string_view text);     // nothing was sent
Failure<ShiftFailure> unconfirmed(std::string_view text);  // the command may have been sent

// Whether the shift allows the command: opening needs a closed shift, closing an open or an
// expired one. Status is always allowed.
bool shift_allows(FiscalOperation operation, ShiftState shift);
// Whether the shift shows the command done: open after opening, closed after closing.
bool shift_shows(FiscalOperation operation, ShiftState shift);

// The frame the drivers that talk to the register step by step share: `status` read first (a
// failure there sent nothing), the shift's permission, the budget, `before_command`, then
// `command`, and `status` read back, which must show the command done. `command` says itself
// whether a failure of its own may have reached the register.
using StatusRead = std::function<Result<State, std::string>()>;
using ShiftCommand = std::function<Result<void, ShiftFailure>()>;
ShiftResult run_shift_job(FiscalOperation operation, const JobBudget& budget, const StatusRead& status,
                          const BeforeShiftCommand& before_command, const ShiftCommand& command);

// Runs the job's operation on the driver of its connection's family. `before_command` is
// called for a shift command only.
ShiftResult query_fiscal_device(const FiscalJob& job, const JobBudget& budget, const BeforeShiftCommand& before_command);

}  // namespace brovik::fiscal
