#pragma once
// The Shtrih-M register through the vendor's driver, which on this computer is owned by a
// driver host program (platform/child_kinds.hpp names it): the fiscal job's child starts the
// host without arguments, in its own process group (so the host ends with the child), writes
// the job on its standard input and reads one FiscalReply from its standard output. The
// host signs in with the operator password, checks the serial number, reads the session and
// runs the command; it prints nothing and exits with code 1 on any failure. The job crosses
// only the pipe, never a command line.
#include "fiscal/shift.hpp"

namespace brovik::fiscal {

// 1 to 8 ASCII digits: the password the register's driver takes.
bool shtrih_password_valid(std::string_view password);

// One host run, within 35 s and what is left of the budget.
ShiftResult run_shtrih_shift_command(const FiscalJob& job, const JobBudget& budget,
                                     const BeforeShiftCommand& before_command);

}  // namespace brovik::fiscal
