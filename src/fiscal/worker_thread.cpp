#include <system_error>
#include <thread>

#include "fiscal/worker.hpp"

namespace brovik::fiscal {

Result<FiscalWorkerEnds, int> spawn_fiscal_worker(GuiContext gui) {
  auto [ends, side] = make_worker_channels<FiscalCommand, FiscalEvent>(
      worker_capacity::fiscal_commands, worker_capacity::fiscal_events, std::move(gui));
  try {
    std::thread([side = std::move(side)]() mutable {
      fiscal_worker_loop(std::move(side), [](const FiscalJob& job) { return run_fiscal_job(job); });
    }).detach();
  } catch (const std::system_error& error) {
    return fail(error.code().value());
  }
  return std::move(ends);
}

}  // namespace brovik::fiscal
