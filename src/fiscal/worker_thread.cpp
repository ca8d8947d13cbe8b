#include <system_error>
#include <thread>

#include "fiscal/worker.hpp"

namespace brovik::fiscal {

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
