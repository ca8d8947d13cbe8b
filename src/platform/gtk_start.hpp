#pragma once
// GTK's start in the web view module, shared by its two windows (the label render's hidden
// page and the Yandex sign-in window).
#include <gtk/gtk.h>

namespace brovik::platform {

// GTK and WebKit without the desktop's accessibility bus. GTK's bridge asks the session bus
// for it at GTK's start, and WebKit again for every web process it starts, whatever its own
// variables say; the bus so started prints its messages on the terminal the workstation was
// started from and outlives the job. NO_AT_BRIDGE keeps the bridge unloaded, and the child
// uses the session bus for nothing else, so it is given none. Only this process and the web
// processes it starts are concerned: the variables are set before GTK or WebKit read them.
inline bool start_gtk_without_accessibility_bus() {
  g_setenv("NO_AT_BRIDGE", "1", TRUE);
  g_setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", TRUE);
  return gtk_init_check(nullptr, nullptr) != FALSE;
}

}  // namespace brovik::platform
