// The worker's own rules, with no child started: these run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "printing/print_worker.hpp"
#include "printing/texts.hpp"
#include "support/counted_redraws.hpp"

namespace brovik::printing {
namespace {

using namespace std::chrono_literals;

const SignInError kNotConfirmed = SignInError::message(text::printer_not_confirmed);

PrintCommand print(std::uint16_t copies, std::string pdf) {
  return print_command::PrintPdf{"Этикетки", copies, std::move(pdf)};
}

// Waits for the next event, or gives up after a generous bound.
std::optional<PrintEvent> await_event(Receiver<PrintEvent>& events) {
  const auto give_up = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < give_up) {
    auto got = events.receive_for(50ms);
    if (got.value) return std::move(got.value);
    if (got.closed) break;
  }
  return std::nullopt;
}

TEST(PrintWorker, RefusesAHopelessPrintAtOnce) {
  PrintHandle worker = spawn_print_worker(nullptr);
  struct Case {
    std::string name;
    std::uint16_t copies;
    std::string pdf;
  };
  const Case cases[] = {
      {"no copy", 0, "%PDF-1.7"},
      {"101 copies", 101, "%PDF-1.7"},
      {"four bytes", 1, "%PDF"},
      {"not a PDF", 1, "%PDX-1.7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(worker.commands.try_send({0, print(c.copies, c.pdf)}), TrySend::Sent);
    auto event = await_event(worker.events);
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->generation, 0u);
    EXPECT_EQ(event->kind, PrintKind::PrintPdf);
    ASSERT_FALSE(event->result.has_value());
    EXPECT_EQ(event->result.error(), kNotConfirmed);
  }
}

TEST(PrintWorker, DropsCommandsOfAnotherGenerationSilently) {
  PrintHandle worker = spawn_print_worker(nullptr);
  set_print_generation(*worker.generation, 5);
  // Sent with 4 while the cell holds 5: no event and no child; the next command is answered
  // first. (A ListPrinters that ran would start a printer job and answer ListPrinters.)
  ASSERT_EQ(worker.commands.try_send({4, print_command::ListPrinters{}}), TrySend::Sent);
  auto sent = TrySend::Full;
  while ((sent = worker.commands.try_send({5, print(0, "%PDF-")})) == TrySend::Full) std::this_thread::sleep_for(1ms);
  ASSERT_EQ(sent, TrySend::Sent);
  auto event = await_event(worker.events);
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(event->generation, 5u);
  EXPECT_EQ(event->kind, PrintKind::PrintPdf);
  EXPECT_FALSE(worker.events.try_receive().value.has_value());
}

TEST(PrintWorker, ACommandWaitingWhileTheSessionIsResetIsDropped) {
  auto [window, side] = make_worker_channels<PrintPair, PrintEvent>(1, 1, nullptr);
  auto& command_sender = window.commands;
  auto& event_receiver = window.events;
  auto cell = std::make_shared<GenerationCell>(1);
  // Queued under generation 1; the session resets before the worker takes it.
  ASSERT_EQ(command_sender.try_send({1, print_command::ListPrinters{}}), TrySend::Sent);
  set_print_generation(*cell, 2);
  std::thread worker(print_worker_loop, std::move(side), std::shared_ptr<const GenerationCell>(cell));
  ASSERT_TRUE(command_sender.send({2, print(101, "%PDF-")}));
  auto event = await_event(event_receiver);
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(event->generation, 2u);
  EXPECT_EQ(event->kind, PrintKind::PrintPdf);
  command_sender = Sender<PrintPair>();  // the window closes
  worker.join();  // the loop ends at its next wait
  EXPECT_FALSE(event_receiver.try_receive().value.has_value());
}

TEST(PrintWorker, EndsAfterItsCommandWhenTheWindowIsGone) {
  auto repaints = std::make_shared<brovik::testing::CountedRedraws>();
  auto [window, side] = make_worker_channels<PrintPair, PrintEvent>(1, 1, repaints);
  auto& command_sender = window.commands;
  auto& event_receiver = window.events;
  auto cell = std::make_shared<GenerationCell>(0);
  std::thread worker(print_worker_loop, std::move(side), std::shared_ptr<const GenerationCell>(cell));
  ASSERT_TRUE(command_sender.send({0, print(0, "%PDF-")}));
  auto first = await_event(event_receiver);
  ASSERT_TRUE(first.has_value());
  // Every event is followed by a repaint request; once the receiver is gone the next event
  // cannot be delivered and the loop ends with its sender still there.
  event_receiver = Receiver<PrintEvent>();
  ASSERT_TRUE(command_sender.send({0, print(0, "%PDF-")}));
  worker.join();
  EXPECT_EQ(repaints->count.load(), 1);
}

}  // namespace
}  // namespace brovik::printing
