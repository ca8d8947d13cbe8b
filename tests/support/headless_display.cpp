#include "support/headless_display.hpp"

#include <stdlib.h>

#include <string>

#include "support/xvfb.hpp"

namespace brovik::testing {

struct HeadlessDisplay::Server {
  PrivateDisplay display;
};

HeadlessDisplay::HeadlessDisplay() = default;
HeadlessDisplay::~HeadlessDisplay() = default;

namespace {

// Adds the suppressions to whatever LSAN_OPTIONS the run already has. The web view's libraries
// are loaded at run time (the program's web view module), and LeakSanitizer's tracer faults on
// the thread-local blocks the loader then hands out: thread-local storage is not scanned for
// references (use_tls=0), which can only report more, never hide a leak.
void suppress_desktop_leaks() {
  std::string options = "suppressions=" BROVIK_LSAN_SUPPRESSIONS ":print_suppressions=0:use_tls=0";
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
  server_ = std::make_unique<Server>();
  ASSERT_TRUE(server_->display.ok()) << "Xvfb did not start";
}

void HeadlessDisplay::TearDown() { server_.reset(); }

}  // namespace brovik::testing
