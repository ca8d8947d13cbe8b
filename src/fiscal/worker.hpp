#pragma once
// The fiscal worker: a background thread of the window's process that runs the cashier's
// register commands (status, open shift, close shift) one at a time, in order of arrival,
// each as a fiscal job (fiscal_job.hpp), so that the window never waits on a register. The
// window sends a FiscalCommand with a non-blocking try and drains FiscalEvents once per frame;
// every command comes back as exactly one event, success or failure.
//
// The thread lives until the window drops its command sender (the loop drains and ends) or
// its event receiver (the next event finds nobody and the loop ends). It is not joined: a
// command still running when the window's process exits is left to its child's own watchdog.
#include <cstdint>
#include <functional>
#include <utility>

#include "base/result.hpp"
#include "base/secret.hpp"
#include "base/worker_channel.hpp"
#include "fiscal/fiscal_job.hpp"
#include "model/register_records.hpp"

namespace brovik::fiscal {

struct FiscalCommand {
  Config config;                // the register's connection as the window saved it just before
  std::uint64_t generation = 0; // the window's session generation when sent
  std::uint64_t warehouse_id = 0;
  FiscalOperation operation = FiscalOperation::Status;
  Secret password;  // the operator's password for this one command (Shtrih-M only)
};

// The command's generation, store and operation, and its outcome. The window drops an event
// whose generation or store is no longer current.
struct FiscalEvent {
  std::uint64_t generation = 0;
  std::uint64_t warehouse_id = 0;
  FiscalOperation operation = FiscalOperation::Status;
  FiscalResult result;
};

// Runs one job; the worker's is `run_fiscal_job`.
using FiscalJobRunner = std::function<FiscalResult(const FiscalJob&)>;

// One command each way (worker_capacity): the window holds at most one register command in
// flight.
using FiscalWorkerEnds = WorkerEnds<FiscalCommand, FiscalEvent>;
using FiscalWorkerSide = WorkerSide<FiscalCommand, FiscalEvent>;

// Starts the worker thread, detached, asking `gui` for a redraw after each event; the
// system's error number when no thread can be started.
Result<FiscalWorkerEnds, int> spawn_fiscal_worker(GuiContext gui);

// The worker thread's body: until every command sender is gone or the event receiver is.
void fiscal_worker_loop(FiscalWorkerSide side, const FiscalJobRunner& run);

}  // namespace brovik::fiscal
