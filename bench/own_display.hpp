#pragma once
// For the benchmarks that start a web view: an Xvfb of their own when DISPLAY is not set, kept
// for the life of the program (-noreset: a render child starting as the last one leaves is not
// refused by a resetting server), with GTK kept off the session's buses; and the main of those
// whose renders start this program again as the render child.
#include <stdlib.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "labels/render_child.hpp"
#include "platform/child_process.hpp"
#include "run_benchmarks.hpp"
#include "support/own_home.hpp"
#include "support/run_program.hpp"

namespace brovik::bench {

// False when the display was needed and could not be started.
inline bool ensure_display(std::optional<platform::ChildProcess>& xvfb) {
  if (getenv("DISPLAY") != nullptr) return true;
  const std::vector<std::string> args{"-displayfd", "1", "-nolisten", "tcp", "-noreset", "-screen", "0", "1400x900x24"};
  auto started = platform::ChildProcess::start(testing::program_path("Xvfb"), args, platform::ProcessGroup::Own);
  if (!started) return false;
  xvfb.emplace(std::move(started).value());
  std::string number;
  char c = 0;
  while (::read(xvfb->output().get(), &c, 1) == 1 && c != '\n') number += c;
  setenv("DISPLAY", (":" + number).c_str(), 1);
  setenv("NO_AT_BRIDGE", "1", 1);
  if (getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  return true;
}

// The render child when the first argument asks for it; otherwise the benchmarks, in folders of
// their own that every render child inherits.
inline int render_bench_main(int argc, char** argv) {
  if (argc >= 2 && std::string_view(argv[1]) == "--render-label") return labels::render_label_child_main() ? 0 : 1;
  const testing::OwnHome home;
  std::optional<platform::ChildProcess> xvfb;
  if (!ensure_display(xvfb)) return 2;
  return run_benchmarks(argc, argv);
}

}  // namespace brovik::bench
