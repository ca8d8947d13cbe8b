#pragma once
// The window's ends of the five workers' channels and their start. Only the files that send to
// a worker or drain its events include this; the screens see the workers through the features'
// actions.
#include <functional>
#include <memory>

#include "base/worker_channel.hpp"
#include "checkout/messages.hpp"
#include "fiscal/worker.hpp"
#include "media/media_worker.hpp"
#include "printing/print_worker.hpp"
#include "worker/messages.hpp"

namespace brovik::app {

struct RetailApp;

// The real ones come from `start_workers`; a test hands in channels whose other ends it holds
// itself.
struct WorkerLinks {
  WorkerEnds<worker::MainCommand, worker::MainEvent> main;
  media::MediaHandle media;
  WorkerEnds<checkout::CheckoutCommand, checkout::CheckoutEvent> checkout;
  WorkerEnds<fiscal::FiscalCommand, fiscal::FiscalEvent> fiscal;
  WorkerEnds<printing::PrintPair, printing::PrintEvent> print;
  // The print worker's copy of the session generation; written only by the session reset.
  std::shared_ptr<printing::GenerationCell> print_generation;
  // The window's redraw request, for work the window hands to a thread of its own (the
  // catalogue's index); none in tests, whose frames poll.
  GuiContext redraw;
};

// Starts the workers in the order main, photo, checkout, fiscal register, print, each with a
// clone of `gui` for its redraw requests; every thread is detached. A worker whose thread
// cannot be started is left with closed channels, so that every send to it is refused.
WorkerLinks start_workers(const GuiContext& gui);

// The application state of the window: starts the workers with `gui` and takes the system's
// clocks. The logo is the window's to upload.
std::unique_ptr<RetailApp> create_retail_app(const GuiContext& gui);

// The window's redraw request as a call any thread may make; nothing when the links have none.
std::function<void()> redraw_request(const RetailApp& app);

// The window's one sender of main worker commands: accepted counts the command as out (the
// worker busy until its answer) and empties the status line; refused (full or closed) shows
// the busy text and returns false. A quiet send touches the status line in neither case: a
// sending pass asked for in passing, which the worker's own 30 s pass makes up for.
enum class WhenRefused : std::uint8_t { SayBusy, StayQuiet };
bool send_worker_command(RetailApp& app, worker::MainCommand command, WhenRefused refused = WhenRefused::SayBusy);

}  // namespace brovik::app
