#include <stdio.h>
#include <time.h>

#include <atomic>
#include <cassert>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#define GLFW_INCLUDE_NONE
#include <GL/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>

#include "platform/desktop_modules.hpp"
#include "platform/texts.hpp"
#include "platform/ui_fonts.hpp"
#include "platform/window.hpp"

namespace brovik::platform {
namespace {

using Clock = std::chrono::steady_clock;

// A timed wait may end this much before its time.
constexpr auto kEarlyWake = std::chrono::milliseconds(5);

// What the window's thread shares with every holder of the UI context and of a texture, which
// may outlive the window. While `open`, the window and its context exist: empty events may be
// posted and textures deleted (on the window's thread, where the context is current).
struct WindowLink {
  std::mutex mutex;
  bool open = false;
  std::thread::id window_thread;
  std::vector<GLuint> released;  // textures whose last reference went on another thread
  std::atomic<bool> redraw{false};
  std::atomic<bool> activate{false};

  void wake() {
    std::lock_guard lock(mutex);
    if (open) glfwPostEmptyEvent();
  }
  // On the window's thread.
  void delete_released() {
    std::vector<GLuint> names;
    {
      std::lock_guard lock(mutex);
      names.swap(released);
    }
    if (!names.empty()) glDeleteTextures(static_cast<GLsizei>(names.size()), names.data());
  }
  void close() {
    delete_released();
    std::lock_guard lock(mutex);
    open = false;
  }
};

class GlTexture final : public Texture {
 public:
  GlTexture(std::shared_ptr<WindowLink> link, GLuint name, int width, int height)
      : link_(std::move(link)), name_(name), width_(width), height_(height) {}
  GlTexture(const GlTexture&) = delete;
  GlTexture& operator=(const GlTexture&) = delete;
  ~GlTexture() override {
    std::lock_guard lock(link_->mutex);
    if (!link_->open) return;  // the context went, and its textures with it
    if (std::this_thread::get_id() == link_->window_thread) {
      glDeleteTextures(1, &name_);
    } else {
      link_->released.push_back(name_);
      glfwPostEmptyEvent();
    }
  }

  void* id() const override { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(name_)); }
  int width() const override { return width_; }
  int height() const override { return height_; }

 private:
  std::shared_ptr<WindowLink> link_;
  GLuint name_;
  int width_;
  int height_;
};

class GlfwUiContext final : public UiContext {
 public:
  explicit GlfwUiContext(std::shared_ptr<WindowLink> link) : link_(std::move(link)) {}

  void request_redraw() override {
    link_->redraw = true;
    link_->wake();
  }
  void activate() override {
    link_->activate = true;
    link_->wake();
  }
  void request_redraw_after(std::chrono::milliseconds delay) override {
    const auto at = Clock::now() + std::max(delay, std::chrono::milliseconds(0));
    if (!deadline_ || at < *deadline_) deadline_ = at;
  }

  std::shared_ptr<Texture> upload_texture(std::string_view, int width, int height,
                                          std::span<const std::uint8_t> rgba) override {
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
      return nullptr;
    {
      std::lock_guard lock(link_->mutex);
      if (!link_->open || std::this_thread::get_id() != link_->window_thread) return nullptr;
    }
    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    const bool stored = glGetError() == GL_NO_ERROR;  // too large for the driver, out of memory
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    if (!stored) {
      glDeleteTextures(1, &name);
      return nullptr;
    }
    texture_changed_ = true;
    return std::make_shared<GlTexture>(link_, name, width, height);
  }

  // The loop's side, on the window's thread. A frame drawn at (or just before) the time asked
  // for serves the request; until then it stands, whatever other frames come between.
  bool due() const { return deadline_ && *deadline_ <= Clock::now() + kEarlyWake; }
  void begin_frame() {
    if (due()) deadline_.reset();
  }
  std::optional<Clock::time_point> deadline() const { return deadline_; }
  bool take_texture_change() { return std::exchange(texture_changed_, false); }

 private:
  bool texture_changed_ = false;
  std::shared_ptr<WindowLink> link_;
  std::optional<Clock::time_point> deadline_;
};

// GLFW reports failures through a callback on the failing thread; the window's thread keeps
// the last one for the failure text.
thread_local std::string last_glfw_error;

void note_glfw_error(int, const char* description) { last_glfw_error = description != nullptr ? description : ""; }

std::string glfw_failure() {
  return std::string(text::window_failed) + (last_glfw_error.empty() ? "GLFW" : last_glfw_error);
}

struct Glfw {
  bool ok = false;
  Glfw() {
    last_glfw_error.clear();
    glfwSetErrorCallback(note_glfw_error);
    ok = glfwInit() == GLFW_TRUE;
  }
  Glfw(const Glfw&) = delete;
  Glfw& operator=(const Glfw&) = delete;
  ~Glfw() {
    if (ok) glfwTerminate();
  }
};

struct WindowDeleter {
  void operator()(GLFWwindow* window) const { glfwDestroyWindow(window); }
};
using WindowHandle = std::unique_ptr<GLFWwindow, WindowDeleter>;

// The context draws with an atlas it does not own, which must outlive it.
struct ImGuiSession {
  explicit ImGuiSession(ImFontAtlas* fonts) { ImGui::CreateContext(fonts); }
  ImGuiSession(const ImGuiSession&) = delete;
  ImGuiSession& operator=(const ImGuiSession&) = delete;
  ~ImGuiSession() { ImGui::DestroyContext(); }
};

struct Backends {
  bool glfw = false;
  bool opengl = false;
  explicit Backends(GLFWwindow* window) {
    glfw = ImGui_ImplGlfw_InitForOpenGL(window, true);
    opengl = glfw && ImGui_ImplOpenGL3_Init("#version 150");
  }
  Backends(const Backends&) = delete;
  Backends& operator=(const Backends&) = delete;
  ~Backends() {
    if (opengl) ImGui_ImplOpenGL3_Shutdown();
    if (glfw) ImGui_ImplGlfw_Shutdown();
  }
};

// Points to pixels: X11 reports the desktop's scale (Xft.dpi / 96) as the monitor's.
float content_scale() {
  float x = 1.0f, y = 1.0f;
  if (GLFWmonitor* monitor = glfwGetPrimaryMonitor(); monitor != nullptr) glfwGetMonitorContentScale(monitor, &x, &y);
  return std::isfinite(x) && x >= 1.0f && x <= 4.0f ? x : 1.0f;
}

int pixels(int points, float scale) { return static_cast<int>(std::lround(points * scale)); }

void set_icon(GLFWwindow* window, const RgbaImage& icon) {
  if (icon.width <= 0 || icon.height <= 0 ||
      icon.pixels.size() != static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height) * 4)
    return;
  // GLFW copies the pixels but takes them as writable.
  std::vector<unsigned char> pixels(icon.pixels.begin(), icon.pixels.end());
  const GLFWimage image{icon.width, icon.height, pixels.data()};
  glfwSetWindowIcon(window, 1, &image);
}

// The activation asked from another thread: visible, out of the minimised state, focused.
void bring_forward(GLFWwindow* window) {
  glfwShowWindow(window);
  // Restoring a window that is not minimised would also take it out of the maximised state.
  if (glfwGetWindowAttrib(window, GLFW_ICONIFIED) == GLFW_TRUE) glfwRestoreWindow(window);
  glfwFocusWindow(window);
}

// The measurement seam: when the first frame was on screen.
void note_first_frame(const std::optional<std::filesystem::path>& path) {
  if (!path) return;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  if (FILE* file = fopen(path->c_str(), "we"); file != nullptr) {
    fprintf(file, "%lld%09ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
    fclose(file);
  }
}

void wait_for_events(std::optional<Clock::time_point> deadline) {
  if (!deadline) {
    glfwWaitEvents();
    return;
  }
  const auto left = std::chrono::duration<double>(*deadline - Clock::now()).count();
  if (left > 0) glfwWaitEventsTimeout(left);
}

// FNV-1a over what a frame would put on screen, a word at a time: a full screen's vertices run
// to megabytes.
class DrawHash {
 public:
  void add(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, bytes + i, 8);
      mix(word);
    }
    for (; i < size; ++i) mix(bytes[i]);
  }
  template <class T>
  void add(const ImVector<T>& items) {
    add(items.Data, static_cast<std::size_t>(items.Size) * sizeof(T));
  }
  std::uint64_t value() const { return value_; }

 private:
  void mix(std::uint64_t word) { value_ = (value_ ^ word) * 0x100000001b3ULL; }
  std::uint64_t value_ = 0xcbf29ce484222325ULL;
};

std::uint64_t hash_of(const ImDrawData& data) {
  DrawHash hash;
  hash.add(&data.DisplayPos, sizeof data.DisplayPos);
  hash.add(&data.DisplaySize, sizeof data.DisplaySize);
  hash.add(&data.FramebufferScale, sizeof data.FramebufferScale);
  for (int i = 0; i < data.CmdListsCount; ++i) {
    const ImDrawList& list = *data.CmdLists[i];
    hash.add(list.VtxBuffer);
    hash.add(list.IdxBuffer);
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      hash.add(&cmd.ClipRect, sizeof cmd.ClipRect);
      hash.add(&cmd.TextureId, sizeof cmd.TextureId);
      hash.add(&cmd.VtxOffset, sizeof cmd.VtxOffset);
      hash.add(&cmd.IdxOffset, sizeof cmd.IdxOffset);
      hash.add(&cmd.ElemCount, sizeof cmd.ElemCount);
    }
  }
  return hash.value();
}

// What the loop knows about the picture on screen, on the window's thread.
struct Screen {
  std::optional<std::uint64_t> shown;  // the hash of the frame on screen; none when it must be drawn anew
};

// The window system lost the window's picture (exposed again, resized).
void picture_lost(GLFWwindow* window) {
  if (auto* screen = static_cast<Screen*>(glfwGetWindowUserPointer(window))) screen->shown.reset();
}

// Runs the application's frame; puts it on screen only when it differs from the one shown.
// The rules of a frame run every time, but software rendering of an unchanged screen would
// cost the idle window most of its processor time.
// Returns whether the frame was put on screen.
bool draw_frame(GLFWwindow* window, Screen& screen, Application& app, GlfwUiContext& ui) {
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplGlfw_NewFrame();
  ImGui::NewFrame();
  ui.begin_frame();
  app.update(ui);
  ImGui::Render();
  ImDrawData* data = ImGui::GetDrawData();
  const std::uint64_t hash = hash_of(*data);
  if (ui.take_texture_change()) screen.shown.reset();  // a reused texture name may hold new pixels
  if (screen.shown == hash) return false;
  int width = 0, height = 0;
  glfwGetFramebufferSize(window, &width, &height);
  glViewport(0, 0, width, height);
  glClearColor(8 / 255.0f, 8 / 255.0f, 8 / 255.0f, 180 / 255.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL3_RenderDrawData(data);
  glfwSwapBuffers(window);
  screen.shown = hash;
  return true;
}

// Two frames after input or a request: Dear ImGui lays out what a frame's input changed (a
// window that appears, a size that follows its contents) in the frame after. A frame that only
// came due draws once.
constexpr int kFramesAfterEvent = 2;

void run_frames(GLFWwindow* window, WindowLink& link, Application& app, GlfwUiContext& ui,
                const std::optional<std::filesystem::path>& first_frame_file) {
  Screen screen;
  glfwSetWindowUserPointer(window, &screen);
  glfwSetWindowRefreshCallback(window, picture_lost);
  int frames_due = kFramesAfterEvent;
  bool first = true;
  while (!glfwWindowShouldClose(window)) {
    if (frames_due == 0) {
      wait_for_events(ui.deadline());
    } else {
      glfwPollEvents();
    }
    if (glfwWindowShouldClose(window)) break;
    link.delete_released();
    const bool asked = link.redraw.exchange(false);
    const bool activated = link.activate.exchange(false);
    if (activated) {
      bring_forward(window);
      screen.shown.reset();
    }
    if (frames_due == 0) {
      // Anything else that ended the wait was an event of the window: input, exposure, focus.
      frames_due = asked || activated || !ui.due() ? kFramesAfterEvent : 1;
    }
    const bool shown = draw_frame(window, screen, app, ui);
    --frames_due;
    if (shown && first) {
      first = false;
      note_first_frame(first_frame_file);
    }
  }
  glfwSetWindowRefreshCallback(window, nullptr);
  glfwSetWindowUserPointer(window, nullptr);
}

}  // namespace

Result<void, std::string> modules::run_window_glfw(const WindowOptions& options, const CreateApplication& create,
                                                  const WindowServices& services) {
  Glfw glfw;
  if (!glfw.ok) return fail(glfw_failure());
  const float scale = content_scale();
  // Rasterising the fonts takes about as long as making the window and its OpenGL context, and
  // a first frame waits for both: so the fonts are built meanwhile, on a thread of their own.
  // The thread is joined however this function ends, before what it writes goes.
  std::optional<Result<std::unique_ptr<ImFontAtlas>, std::string>> atlas;
  std::jthread fonts([&] { atlas = services.build_fonts(scale, options.screen_fonts); });
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 2);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  if (!options.class_name.empty()) {
    glfwWindowHintString(GLFW_X11_CLASS_NAME, options.class_name.c_str());
    glfwWindowHintString(GLFW_X11_INSTANCE_NAME, options.class_name.c_str());
  }
  WindowHandle window(glfwCreateWindow(pixels(options.width, scale), pixels(options.height, scale),
                                       options.title.c_str(), nullptr, nullptr));
  if (!window) return fail(glfw_failure());
  if (options.min_width > 0 && options.min_height > 0)
    glfwSetWindowSizeLimits(window.get(), pixels(options.min_width, scale), pixels(options.min_height, scale),
                            GLFW_DONT_CARE, GLFW_DONT_CARE);
  set_icon(window.get(), options.icon);
  glfwMakeContextCurrent(window.get());
  glfwSwapInterval(1);

  // No toolkit context may exist before the fonts' thread is done: its allocations count in
  // the current one.
  fonts.join();
  if (!*atlas) return fail(std::move(*atlas).error());
  ImGuiSession imgui((*atlas)->get());
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // the window keeps no settings file
  io.LogFilename = nullptr;
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  // A blinking caret would need a frame every half second while a field has the focus.
  io.ConfigInputTextCursorBlink = false;
  Backends backends(window.get());
  if (!backends.opengl) return fail(glfw_failure());

  auto link = std::make_shared<WindowLink>();
  {
    std::lock_guard lock(link->mutex);
    link->open = true;
    link->window_thread = std::this_thread::get_id();
  }
  auto ui = std::make_shared<GlfwUiContext>(link);
  {
    auto app = create(ui);
    // The application set its theme in points.
    if (scale != 1.0f) ImGui::GetStyle().ScaleAllSizes(scale);
    if (app) run_frames(window.get(), *link, *app, *ui, services.first_frame_file);
  }
  link->close();
  return {};
}

}  // namespace brovik::platform

// The window module's one export.
extern "C" __attribute__((visibility("default"))) const brovik::platform::modules::Window* brovik_window_module() {
  using namespace brovik::platform::modules;
  static const Window table{kAbi, run_window_glfw};
  return &table;
}
