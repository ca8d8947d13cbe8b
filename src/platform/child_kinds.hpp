#pragma once
// Every kind of child the workstation runs and how each is run: switch, deadline, poll,
// reply cap, the request cap of the child's own side, whether the reply holds secrets,
// whether the input stays open and which process group. The values stand in one table in
// child_kinds.cpp. Deadlines pass through `test_deadline` (test_seams.hpp) under the kind's
// name; unset, they are the table's.
//
// The Shtrih-M driver host is started by the fiscal job child inside the child's own group,
// so that the fiscal job's deadline kill ends the host as well.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string_view>

#include "base/result.hpp"
#include "platform/child_job.hpp"

namespace brovik::platform {

enum class ChildKind { ReceiptJob, FiscalJob, PrinterJob, RenderLabel, YandexAuth, ShtrihDriver };

// The first command-line argument that selects the kind's mode; empty for the driver host,
// which is another program.
std::string_view child_mode_switch(ChildKind kind);

ChildJobLimits child_job_limits(ChildKind kind);

// The most bytes of request the child itself accepts; it reads one more to tell.
std::size_t child_request_cap(ChildKind kind);

// How long after its start the child ends itself (process_watchdog.hpp), a little past the
// parent's deadline; none for a kind whose child has no watchdog of its own.
std::optional<std::chrono::milliseconds> child_watchdog(ChildKind kind);

// How long the fiscal job's child may spend on its register work, counted from its start:
// every step it waits on (a driver host run, a request to a register) is cut to what is left,
// so that a slow register that answers within its own limits is still answered for before
// the parent's deadline.
std::chrono::milliseconds fiscal_job_budget();

// The Shtrih-M driver host, started without arguments: the path the build names
// (BROVIK_SHTRIH_HOST), or the tests' host (test_seams.hpp).
ChildCommand shtrih_driver_host();

// The program's own executable with the kind's switch; the system's error number when the
// executable cannot be found. Not for the driver host.
Result<ChildCommand, int> own_child_command(ChildKind kind);

}  // namespace brovik::platform
