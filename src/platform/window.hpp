#pragma once
// The workstation's main window: one native window with an OpenGL context in which the
// immediate-mode toolkit (Dear ImGui) draws a frame whenever something happened. The window
// sleeps between events; a frame is drawn after input, after a worker asked for one, or when
// the time the last frame asked for has come. A frame whose picture equals the one on screen
// runs the application's update but is not put on screen again; the update also runs while
// the window is minimised, so that the frame's rules keep applying.
//
// Threads: everything here runs on the window's thread, except `RedrawRequest::request_redraw`
// and `UiContext::activate`, which any thread may call at any time, also after the window closed,
// and `WindowOptions::screen_fonts`, which runs on the fonts' thread before the application exists.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "base/worker_channel.hpp"
#include "platform/ui_fonts.hpp"

namespace brovik::platform {

// A texture in the window's OpenGL context, released with the last reference (on the window's
// thread). `id` is what the toolkit's image widgets take.
class Texture {
 public:
  virtual ~Texture() = default;
  virtual void* id() const = 0;
  virtual int width() const = 0;
  virtual int height() const = 0;
};

// What a frame may ask of the window besides drawing.
class UiContext : public RedrawRequest {
 public:
  // Draw again within `delay` even without input (window's thread).
  virtual void request_redraw_after(std::chrono::milliseconds delay) = 0;
  // Uploads unmultiplied 8-bit RGBA pixels (width × height × 4 bytes), linear filtering,
  // clamped to the edge, no mipmaps. Null when the pixels do not match the size.
  virtual std::shared_ptr<Texture> upload_texture(std::string_view name, int width, int height,
                                                  std::span<const std::uint8_t> rgba) = 0;
  // From any thread: make the window visible, leave the minimised state, take the focus, draw.
  virtual void activate() = 0;
};

// The program's side of the window: one frame per call.
class Application {
 public:
  virtual ~Application() = default;
  virtual void update(UiContext& ui) = 0;
};

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::span<const std::uint8_t> pixels;  // width × height × 4
};

struct WindowOptions {
  std::string title;
  int width = 0;  // logical points
  int height = 0;
  int min_width = 0;
  int min_height = 0;
  RgbaImage icon;
  // The application's faces beside the window's, rasterised with them while the window is
  // made (so before the application exists).
  AddFonts screen_fonts;
  // The window's X11 class and instance name (WM_CLASS), which a desktop entry's
  // StartupWMClass matches; empty leaves GLFW's own, the title.
  std::string class_name;
};

// Creates the application once the window and its context exist (on the window's thread).
using CreateApplication = std::function<std::unique_ptr<Application>(std::shared_ptr<UiContext>)>;

// Runs the window until it is closed. The application is destroyed before the context.
// The failure is a text for the "Error: " line.
Result<void, std::string> run_window(const WindowOptions& options, const CreateApplication& create);

}  // namespace brovik::platform
