#pragma once
// Talking to a window on the test's X display as a window manager and a user would: find it
// by its title, ask it to close (the close button's message), read what it shows. Each call
// opens a connection of its own, so any thread may call them. Link X11::X11.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace brovik::testing {

// The first top-level window whose UTF-8 title (_NET_WM_NAME, as GLFW sets it) is `title`.
inline std::optional<Window> find_x_window(std::string_view title) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return std::nullopt;
  const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  std::optional<Window> found;
  // Under a window manager the program's window is a child of its frame: look two levels down.
  const auto search = [&](auto& self, Window parent, int depth) -> void {
    Window root = 0, up = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, parent, &root, &up, &children, &count) == 0) return;
    for (unsigned int i = 0; i < count && !found; ++i) {
      Atom type = 0;
      int format = 0;
      unsigned long items = 0, left = 0;
      unsigned char* value = nullptr;
      if (XGetWindowProperty(display, children[i], name, 0, 1024, False, utf8, &type, &format, &items, &left,
                             &value) == Success &&
          value != nullptr) {
        if (std::string_view(reinterpret_cast<const char*>(value), items) == title) found = children[i];
        XFree(value);
      }
      if (!found && depth > 0) self(self, children[i], depth - 1);
    }
    if (children != nullptr) XFree(children);
  };
  search(search, DefaultRootWindow(display), 1);
  XCloseDisplay(display);
  return found;
}

// A window's WM_CLASS: its instance name and its class, as a desktop entry's StartupWMClass
// and a window manager's rules match them; none when it has none.
struct XWindowClass {
  std::string instance;
  std::string name;
  friend bool operator==(const XWindowClass&, const XWindowClass&) = default;
};
inline std::optional<XWindowClass> x_window_class(Window window) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return std::nullopt;
  std::optional<XWindowClass> found;
  XClassHint hint{};
  if (XGetClassHint(display, window, &hint) != 0) {
    found = XWindowClass{hint.res_name != nullptr ? hint.res_name : "", hint.res_class != nullptr ? hint.res_class : ""};
    if (hint.res_name != nullptr) XFree(hint.res_name);
    if (hint.res_class != nullptr) XFree(hint.res_class);
  }
  XCloseDisplay(display);
  return found;
}

// What a window manager's close button sends (WM_DELETE_WINDOW).
inline bool ask_x_window_to_close(Window window) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const bool sent = XSendEvent(display, window, False, NoEventMask, &event) != 0;
  XCloseDisplay(display);
  return sent;
}

// A pixel of the window as the X server holds it: what the window last put on screen.
inline std::array<int, 3> x_window_pixel(Window window, int x, int y) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return {-1, -1, -1};
  std::array<int, 3> rgb{-1, -1, -1};
  if (XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap)) {
    const unsigned long value = XGetPixel(image, 0, 0);
    rgb = {static_cast<int>((value >> 16) & 0xff), static_cast<int>((value >> 8) & 0xff),
           static_cast<int>(value & 0xff)};
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return rgb;
}

}  // namespace brovik::testing
