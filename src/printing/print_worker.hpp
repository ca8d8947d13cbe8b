#pragma once
// The print worker: the thread through which the window lists printers, renders a label to
// PDF and prints a PDF, each by a child job, one command at a time in the order sent. The
// window never waits for it: it sends with a non-blocking try (a full channel means busy)
// and drains the events once a frame.
//
// Each command travels with the window's session generation at the time it was sent. The
// worker reads the shared generation cell once per command and drops, silently, a command
// of another generation: after a session reset nothing of the old session is printed or
// rendered. A command that passed the check runs to its end; the window drops its event if
// the generation has moved on meanwhile.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.hpp"
#include "base/sign_in_error.hpp"
#include "base/worker_channel.hpp"
#include "labels/label_template.hpp"
#include "model/product.hpp"

namespace brovik::printing {

namespace print_command {
struct ListPrinters {};
struct RenderLabel {
  labels::LabelTemplate label;
  Product product;
};
struct PrintPdf {
  std::string printer;
  std::uint16_t copies = 0;
  std::string pdf;
};
}  // namespace print_command

using PrintCommand = std::variant<print_command::ListPrinters, print_command::RenderLabel, print_command::PrintPdf>;
// A command as it travels: the window's session generation when it was sent, and the command.
using PrintPair = std::pair<std::uint64_t, PrintCommand>;

enum class PrintKind { ListPrinters, RenderLabel, PrintPdf };

// What a command gave: the printers' names, the label's PDF bytes, or that the PDF went to
// the printer's queue.
struct PrintersListed {
  std::vector<std::string> names;
};
struct LabelRendered {
  std::string pdf;
};
struct PdfSent {};
using PrintOutcome = std::variant<PrintersListed, LabelRendered, PdfSent>;

struct PrintEvent {
  std::uint64_t generation = 0;
  PrintKind kind = PrintKind::ListPrinters;
  Result<PrintOutcome, SignInError> result;
};

using GenerationCell = std::atomic<std::uint64_t>;

using PrintWorkerSide = WorkerSide<PrintPair, PrintEvent>;

struct PrintHandle {
  Sender<PrintPair> commands;                  // capacity worker_capacity::print_commands
  Receiver<PrintEvent> events;                 // capacity worker_capacity::print_events
  std::shared_ptr<GenerationCell> generation;  // 0 when the worker starts
};

// Starts the worker thread (detached: it ends by itself once the handle's sender is gone, or
// after its current command once the event can no longer be delivered; a child it is running
// then ends at its own deadline). It asks `gui` for a redraw after each event.
PrintHandle spawn_print_worker(GuiContext gui);

// The window's new session generation; generations only move forward.
void set_print_generation(GenerationCell& cell, std::uint64_t generation);

// The worker's body, for the thread and for tests.
void print_worker_loop(PrintWorkerSide side, std::shared_ptr<const GenerationCell> generation);

}  // namespace brovik::printing
