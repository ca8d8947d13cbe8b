#pragma once
// The ATOL register through the vendor's driver library (fptr_library.hpp). Each call is
// complete in itself: the library is loaded, a handle created and connected, the work done,
// and handle and library released before the call returns. The register's state is never
// assumed: every entry queries it first, and every command is followed by a read-back.
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "fiscal/atol/fptr_library.hpp"
#include "fiscal/sale.hpp"
#include "fiscal/shift.hpp"
#include "model/register_records.hpp"

namespace brovik::fiscal {

// Applies the connection settings and opens the connection: the first steps of every entry,
// once the library of the register's connection is loaded.
AtolResult<void> atol_open_connection(FptrLibrary& library);

// The status query: the register's serial number (which must be `serial`), its shift state,
// pending false.
AtolResult<State> atol_status(FptrLibrary& library, std::string_view serial);

// Status, open shift or close shift. The library's calls cannot be cut short: the budget only
// keeps a command from starting once it is spent, and the child's watchdog does the rest.
ShiftResult atol_job(const FiscalJob& job, const JobBudget& budget, const BeforeShiftCommand& before_command);

SaleResult atol_sale(const Intent& intent, const SaleRequest& request);
Result<Reconciliation, std::string> atol_reconcile(const Intent& intent, const DocumentStart& recorded);

}  // namespace brovik::fiscal
