#include "fiscal/worker.hpp"

#include <system_error>
#include <thread>

namespace brovik::fiscal {

void fiscal_worker_loop(Receiver<FiscalCommand> commands, Sender<FiscalEvent> events, const RequestRedraw& redraw,
                        const FiscalJobRunner& run) {
  for (;;) {
    std::optional<FiscalCommand> command = commands.receive();
    if (!command) return;  // the window has closed
    FiscalResult result = [&] {
      // The job's copy of the password goes with the job, before the event is sent.
      const FiscalJob job{command->config, command->operation, command->password};
      return run(job);
    }();
    FiscalEvent event{command->generation, command->warehouse_id, command->operation, std::move(result)};
    command.reset();  // wipes the command's password
    if (!events.send(std::move(event))) return;  // nobody reads the events any more
    if (redraw) redraw();
  }
}

Result<FiscalWorkerEnds, int> spawn_fiscal_worker(RequestRedraw redraw) {
  auto [command_sender, command_receiver] = make_channel<FiscalCommand>(kFiscalChannelCapacity);
  auto [event_sender, event_receiver] = make_channel<FiscalEvent>(kFiscalChannelCapacity);
  try {
    std::thread([commands = std::move(command_receiver), events = std::move(event_sender),
                 redraw = std::move(redraw)]() mutable {
      fiscal_worker_loop(std::move(commands), std::move(events), redraw,
                         [](const FiscalJob& job) { return run_fiscal_job(job); });
    }).detach();
  } catch (const std::system_error& error) {
    return fail(error.code().value());
  }
  return FiscalWorkerEnds{std::move(command_sender), std::move(event_receiver)};
}

}  // namespace brovik::fiscal
