#include "printing/print_worker.hpp"

#include <cassert>
#include <thread>

#include "base/base64.hpp"
#include "base/secret.hpp"
#include "labels/render_job.hpp"
#include "printing/printer_job.hpp"

namespace brovik::printing {
namespace {

Result<PrintOutcome, SignInError> carry_out(print_command::ListPrinters&) {
  auto reply = run_printer_job(DeviceJob{device_job::List{}});
  if (!reply) return fail(std::move(reply).error());
  return PrintOutcome{PrintersListed{std::move(reply->printers)}};
}

Result<PrintOutcome, SignInError> carry_out(print_command::RenderLabel& c) {
  auto pdf = labels::render_label(c.label, c.product);
  if (!pdf) return fail(std::move(pdf).error());
  return PrintOutcome{LabelRendered{std::move(pdf).value()}};
}

Result<PrintOutcome, SignInError> carry_out(print_command::PrintPdf& c) {
  // Checked here as well as in the child, so that a request that cannot succeed starts none.
  if (auto checked = validate_print_request(c.pdf, c.copies); !checked) return fail(std::move(checked).error());
  device_job::Print job{std::move(c.printer), c.copies, Secret(base64_encode(c.pdf))};
  // The job's base64 text is the one copy that goes on; the raw bytes are zeroed and freed.
  Secret::wipe(c.pdf);
  c.pdf = std::string();
  auto reply = run_printer_job(DeviceJob{std::move(job)});
  if (!reply) return fail(std::move(reply).error());
  return PrintOutcome{PdfSent{}};
}

PrintKind kind_of(const PrintCommand& command) { return static_cast<PrintKind>(command.index()); }

}  // namespace

void set_print_generation(GenerationCell& cell, std::uint64_t generation) {
  [[maybe_unused]] const std::uint64_t previous = cell.exchange(generation);
  assert(generation >= previous && "a session generation never goes back");
}

void print_worker_loop(PrintWorkerSide side, std::shared_ptr<const GenerationCell> generation) {
  while (auto next = side.next()) {
    auto& [command_generation, command] = *next;
    if (command_generation != generation->load()) continue;  // of a session that has ended
    const PrintKind kind = kind_of(command);
    auto result = std::visit([](auto& c) { return carry_out(c); }, command);
    // The event answers the command it was run for, whatever the cell holds by now.
    if (!side.answer(PrintEvent{command_generation, kind, std::move(result)})) return;
  }
}

PrintHandle spawn_print_worker(GuiContext gui) {
  auto [ends, side] = make_worker_channels<PrintPair, PrintEvent>(worker_capacity::print_commands,
                                                                  worker_capacity::print_events, std::move(gui));
  auto cell = std::make_shared<GenerationCell>(0);
  std::thread(print_worker_loop, std::move(side), std::shared_ptr<const GenerationCell>(cell)).detach();
  return PrintHandle{std::move(ends.commands), std::move(ends.events), std::move(cell)};
}

}  // namespace brovik::printing
