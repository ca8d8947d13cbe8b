#include "fiscal/worker.hpp"

namespace brovik::fiscal {

void fiscal_worker_loop(FiscalWorkerSide side, const FiscalJobRunner& run) {
  for (;;) {
    std::optional<FiscalCommand> command = side.next();
    if (!command) return;  // the window has closed
    FiscalResult result = [&] {
      // The job's copy of the password goes with the job, before the event is sent.
      const FiscalJob job{command->config, command->operation, command->password};
      return run(job);
    }();
    FiscalEvent event{command->generation, command->warehouse_id, command->operation, std::move(result)};
    command.reset();  // wipes the command's password
    if (!side.answer(std::move(event))) return;  // nobody reads the events any more
  }
}

}  // namespace brovik::fiscal
