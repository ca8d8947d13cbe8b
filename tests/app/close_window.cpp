// Asks the workstation's window to close as a window manager's close button does, so that the
// program ends its event loop and runs its own shutdown: the tests' display has no window
// manager to ask. Exit code 1 when no window has that title.
//
//   close_window TITLE      (DISPLAY names the display)
#include <X11/Xutil.h>  // the helper reads pixels too

#include <cstdio>

#include "support/x_window.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: close_window TITLE\n", stderr);
    return 2;
  }
  const auto window = brovik::testing::find_x_window(argv[1]);
  return window && brovik::testing::ask_x_window_to_close(*window) ? 0 : 1;
}
