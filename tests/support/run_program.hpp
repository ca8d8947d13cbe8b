#pragma once
// Runs a program to its end with the given input and returns what it wrote to standard output
// and how it ended: the tools that check the tests' output (pdfinfo, pdftoppm, zbarimg) and
// the workstation's own children started by hand.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/capped_reader.hpp"
#include "platform/child_process.hpp"
#include "platform/stream_sinks.hpp"
#include "support/programs.hpp"

namespace brovik::testing {

struct ProgramRun {
  std::string output;
  platform::ChildExit exit;
  bool started = false;
};

// What a child wrote on its standard output until it closed it, up to `cap` bytes.
inline std::string output_to_end(platform::ChildProcess& child, std::size_t cap) {
  platform::CappedReader reader(std::move(child.output()), cap, platform::Bytes::Plain);
  while (reader.read_available() == platform::CappedReader::State::Open) {
  }
  return std::string(reader.take().view());
}

inline ProgramRun run_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                              std::string_view input = {}) {
  ProgramRun run;
  auto child = platform::ChildProcess::start(program, args, platform::ProcessGroup::Own);
  if (!child) return run;
  run.started = true;
  platform::PipeSink in{child->input().get()};
  (void)in.put(input);  // a child that stops reading early is judged by its exit
  child->input().reset();
  run.output = output_to_end(*child, 64 * 1024 * 1024);
  run.exit = child->end();
  return run;
}

inline ProgramRun run_tool(std::string_view name, const std::vector<std::string>& args) {
  return run_program(program_path(name), args);
}

}  // namespace brovik::testing
