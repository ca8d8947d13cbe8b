// A workstation process at its start: the main worker restores the saved session and runs
// its first sending pass. The tests kill it at a fault point of that pass.
#include <variant>

#include "worker/main_worker.hpp"

int main() {
  auto [commands, events] = brovik::worker::spawn_main_worker(brovik::worker::MainWorkerOptions{});
  for (;;) {
    auto event = events.receive();
    if (!event) return 2;
    if (std::holds_alternative<brovik::worker::event::OutboxReport>(*event)) return 0;
  }
}
