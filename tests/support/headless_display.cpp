#include "support/headless_display.hpp"

#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/child_process.hpp"
#include "support/programs.hpp"

namespace brovik::testing {

struct HeadlessDisplay::Server {
  platform::ChildProcess xvfb;
};

HeadlessDisplay::HeadlessDisplay() = default;
HeadlessDisplay::~HeadlessDisplay() = default;

namespace {

// Adds the suppressions to whatever LSAN_OPTIONS the run already has.
void suppress_desktop_leaks() {
  std::string options = "suppressions=" BROVIK_LSAN_SUPPRESSIONS ":print_suppressions=0";
  if (const char* given = getenv("LSAN_OPTIONS"); given != nullptr && given[0] != '\0')
    options = std::string(given) + ":" + options;
  setenv("LSAN_OPTIONS", options.c_str(), 1);
}

}  // namespace

void HeadlessDisplay::SetUp() {
  suppress_desktop_leaks();
  setenv("NO_AT_BRIDGE", "1", 1);
  setenv("GTK_A11Y", "none", 1);
  if (getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);

  // Xvfb picks a free display number and writes it, once it listens, to the given descriptor.
  const std::vector<std::string> args{"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1400x900x24"};
  auto started = platform::ChildProcess::start(program_path("Xvfb"), args, platform::ProcessGroup::Own);
  ASSERT_TRUE(started.has_value()) << "Xvfb could not be started";
  server_ = std::make_unique<Server>(Server{std::move(started).value()});
  std::string number;
  char c = 0;
  while (::read(server_->xvfb.output().get(), &c, 1) == 1 && c != '\n') number += c;
  ASSERT_FALSE(number.empty()) << "Xvfb did not say its display";
  setenv("DISPLAY", (":" + number).c_str(), 1);
}

void HeadlessDisplay::TearDown() {
  server_.reset();  // ends Xvfb
  unsetenv("DISPLAY");
}

}  // namespace brovik::testing
