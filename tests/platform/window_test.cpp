// The real window on a private X display: a test application draws with Dear ImGui while a
// second thread of the test plays the workers and the single-instance listener.
#include "platform/window.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#define GLFW_INCLUDE_NONE
#include <GL/gl.h>
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>

#include <functional>
#include <iterator>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/child_process.hpp"
#include "support/temp_folder.hpp"
#include "support/x_window.hpp"
#include "support/xvfb.hpp"

// Mesa, GLX and the X libraries keep caches for the life of the process; the program's own
// allocations stay checked.
// The desktop libraries hand out thread-local blocks on which LeakSanitizer's tracer faults at the
// end of the process: thread-local storage is not scanned (use_tls=0), which can only report more.
extern "C" const char* __lsan_default_options() { return "suppressions=" BROVIK_LSAN_SUPPRESSIONS ":use_tls=0"; }

namespace brovik::platform {
namespace {

using namespace std::chrono_literals;
using Task = std::function<void(GLFWwindow*, UiContext&)>;

// What the window's thread and the test's thread share.
struct Stage {
  std::mutex mutex;
  std::condition_variable changed;
  int frames = 0;
  std::vector<std::chrono::steady_clock::time_point> frame_times;
  std::vector<Task> tasks;  // run by the next frame, on the window's thread
  std::shared_ptr<UiContext> ui;
  Window x_window = 0;
  std::optional<Window> found_by_title;
  bool context_at_creation = false;
  bool context_at_destruction = false;

  // Waits until `ready` holds; false after 20 s.
  template <class Ready>
  bool wait(Ready ready) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 20s, [&] { return ready(); });
  }
  int frame_count() {
    std::lock_guard lock(mutex);
    return frames;
  }
  // Runs `task` in a frame, asking for one, and waits until it ran.
  void run_in_frame(Task task) {
    int before = 0;
    {
      std::lock_guard lock(mutex);
      tasks.push_back(std::move(task));
      before = frames;
    }
    ui->request_redraw();
    EXPECT_TRUE(wait([&] { return frames > before && tasks.empty(); }));
  }
};

class Probe final : public Application {
 public:
  explicit Probe(Stage& stage) : stage_(stage) {}
  ~Probe() override {
    std::lock_guard lock(stage_.mutex);
    stage_.context_at_destruction = glfwGetCurrentContext() != nullptr && ImGui::GetCurrentContext() != nullptr;
  }
  void update(UiContext& ui) override {
    ImGui::Begin("Проба");
    ImGui::TextUnformatted("Смена открыта — 1 234,00 ₽");
    ImGui::Button("Открыть смену");
    ImGui::End();
    std::vector<Task> tasks;
    {
      std::lock_guard lock(stage_.mutex);
      tasks.swap(stage_.tasks);
    }
    for (auto& task : tasks) task(glfwGetCurrentContext(), ui);
    std::lock_guard lock(stage_.mutex);
    ++stage_.frames;
    stage_.frame_times.push_back(std::chrono::steady_clock::now());
    stage_.changed.notify_all();
  }

 private:
  Stage& stage_;
};

// The GL driver Mesa loaded for the context is unloaded when the display closes, after which
// LeakSanitizer can no longer name it in the suppressions; keep it for the life of the process.
void keep_gl_driver_loaded() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    const auto path = line.find(" /");
    if (path == std::string::npos || line.find("/dri/", path) == std::string::npos) continue;
    if (void* driver = dlopen(line.c_str() + path + 1, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(driver);
  }
}

// twm on the test's display, placing windows itself (it would otherwise wait for a click),
// ready once it holds the root window's redirection: without a window manager nothing
// minimises a window or restores it. Its error output is kept in a file of the test's, so that
// a twm that did not get there says why.
class WindowManager {
 public:
  WindowManager() : errors_(folder_.path() / "twm-errors") {
    const auto rc = folder_.path() / "twmrc";
    // Xvfb has only its built-in "fixed" font.
    std::ofstream(rc) << "RandomPlacement\nNoGrabServer\n"
                      << "TitleFont \"fixed\"\nResizeFont \"fixed\"\nMenuFont \"fixed\"\nIconFont \"fixed\"\n"
                      << "IconManagerFont \"fixed\"\n";
    const std::string args[] = {"-c", "exec /usr/bin/twm -f \"$1\" 2>\"$2\"", "twm", rc.string(), errors_.string()};
    auto started = ChildProcess::start("/bin/sh", args, ProcessGroup::Own);
    if (!started) {
      problem_ = "twm could not be started: error " + std::to_string(started.error());
      return;
    }
    process_ = std::make_unique<ChildProcess>(std::move(started).value());
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
      problem_ = "the display could not be opened";
      return;
    }
    // The redirection is read from the root window's event masks, never tried by selecting it:
    // a test holding it for a moment is "another window manager" to a twm starting in that
    // moment, which then gives up, and a loaded machine stretches the moment. What bounds the
    // wait is twm ending; the time only catches a twm that hangs.
    const auto give_up = std::chrono::steady_clock::now() + 120s;
    while (problem_.empty()) {
      XWindowAttributes root{};
      if (XGetWindowAttributes(display, DefaultRootWindow(display), &root) != 0 &&
          (root.all_event_masks & SubstructureRedirectMask) != 0) {
        ready_ = true;
        break;
      }
      const auto ended = process_->has_ended();
      if (!ended || *ended) {
        problem_ = "twm ended before it managed the screen";
      } else if (std::chrono::steady_clock::now() > give_up) {
        problem_ = "twm did not manage the screen within 120 s";
      } else {
        std::this_thread::sleep_for(50ms);
      }
    }
    XCloseDisplay(display);
  }
  bool ok() const { return ready_; }
  // Why it is not ready, with what twm said.
  std::string failure() const {
    std::ifstream file(errors_);
    const std::string said((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return problem_ + "; twm's error output: \"" + said + "\"";
  }

 private:
  brovik::testing::TempFolder folder_;
  std::filesystem::path errors_;
  std::unique_ptr<ChildProcess> process_;
  bool ready_ = false;
  std::string problem_;
};

// The window's clear colour where no panel covers it.
constexpr std::array<int, 3> kBackground = {8, 8, 8};

class WindowTest : public ::testing::Test {
 protected:
  // Runs the window on this thread and `play` on another; `play` ends by closing the window.
  Result<void, std::string> run(const std::function<void(Stage&)>& play) {
    std::thread player;
    auto result = run_window(options_, [&](std::shared_ptr<UiContext> ui) -> std::unique_ptr<Application> {
      {
        std::lock_guard lock(stage_.mutex);
        stage_.ui = ui;
        stage_.context_at_creation = glfwGetCurrentContext() != nullptr && ImGui::GetCurrentContext() != nullptr;
        stage_.x_window = glfwGetX11Window(glfwGetCurrentContext());
        stage_.found_by_title = testing::find_x_window("Brovik Розница");
      }
      keep_gl_driver_loaded();
      player = std::thread([this, play] {
        EXPECT_TRUE(stage_.wait([&] { return stage_.frames >= 2; })) << "no first frames";
        play(stage_);
        EXPECT_TRUE(testing::ask_x_window_to_close(stage_.x_window));
      });
      return std::make_unique<Probe>(stage_);
    });
    if (player.joinable()) player.join();
    return result;
  }

  // Waits until the window has drawn what its last wake asked for and sleeps: a second
  // without a frame, longer than a busy machine keeps the window's thread from its next one.
  static int settled(Stage& stage) {
    int frames = stage.frame_count();
    for (;;) {
      std::this_thread::sleep_for(1s);
      const int now = stage.frame_count();
      if (now == frames) return now;
      frames = now;
    }
  }

  testing::PrivateDisplay display_;
  WindowOptions options_{"Brovik Розница", 640, 480, 320, 240, {}, {}, {}};
  Stage stage_;
};

TEST_F(WindowTest, DrawsAfterTheContextExistsAndEndsWhenAskedToClose) {
  ASSERT_TRUE(display_.ok());
  const std::uint8_t icon[4 * 4 * 4] = {};
  options_.icon = {4, 4, icon};
  const auto result = run([](Stage& stage) {
    stage.run_in_frame([](GLFWwindow* window, UiContext&) {
      int width = 0, height = 0;
      glfwGetWindowSize(window, &width, &height);
      EXPECT_EQ(width, 640);
      EXPECT_EQ(height, 480);
      EXPECT_GT(ImGui::GetIO().MetricsRenderVertices, 0) << "the last frame drew the probe's window";
      EXPECT_EQ(ImGui::GetIO().IniFilename, nullptr);
    });
    EXPECT_EQ(testing::x_window_pixel(stage.x_window, 2, 2), kBackground);
  });
  ASSERT_TRUE(result) << result.error();
  EXPECT_TRUE(stage_.context_at_creation);
  EXPECT_EQ(stage_.found_by_title, stage_.x_window) << "the title as the window system has it";
  EXPECT_TRUE(stage_.context_at_destruction) << "the application goes before the context";
  EXPECT_GE(stage_.frames, 3);
}

TEST_F(WindowTest, SleepsUntilARedrawIsRequestedFromAnotherThread) {
  ASSERT_TRUE(display_.ok());
  const auto result = run([](Stage& stage) {
    const int idle = settled(stage);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(stage.frame_count(), idle) << "frames without a cause";
    std::thread worker([&] { stage.ui->request_redraw(); });
    worker.join();
    EXPECT_TRUE(stage.wait([&] { return stage.frames > idle; }));
  });
  ASSERT_TRUE(result) << result.error();
}

TEST_F(WindowTest, AFrameThatAskedForALaterOneGetsItWithoutInput) {
  ASSERT_TRUE(display_.ok());
  const auto result = run([](Stage& stage) {
    settled(stage);
    std::chrono::steady_clock::time_point asked;
    std::size_t asking = 0;  // the index of the asking frame's time
    stage.run_in_frame([&](GLFWwindow*, UiContext& ui) {
      asked = std::chrono::steady_clock::now();
      ui.request_redraw_after(400ms);
      asking = stage.frame_times.size();  // this thread alone adds to it
    });
    const auto due = asked + 400ms - 5ms;
    ASSERT_TRUE(stage.wait([&] { return stage.frame_times.back() >= due; })) << "the asked frame never came";
    std::lock_guard lock(stage.mutex);
    // A request is served by two frames, the second for the layout of what the first changed;
    // after them the window sleeps until the time asked for. Counted rather than timed, so
    // that a busy machine that delays the second frame cannot fail the test.
    const auto early = std::count_if(stage.frame_times.begin() + static_cast<std::ptrdiff_t>(asking) + 1,
                                     stage.frame_times.end(), [&](auto t) { return t < due; });
    EXPECT_LE(early, 1) << "frames while the window should sleep";
  });
  ASSERT_TRUE(result) << result.error();
}

TEST_F(WindowTest, TheApplicationsFacesAreRasterisedWithTheWindowsBeforeItExists) {
  ASSERT_TRUE(display_.ok());
  std::thread::id fonts_thread;
  bool context_while_adding = true;
  ImFont* title = nullptr;
  options_.screen_fonts = [&](ImFontAtlas& atlas) {
    fonts_thread = std::this_thread::get_id();
    context_while_adding = ImGui::GetCurrentContext() != nullptr;
    title = add_ui_font(atlas, 34, FontWeight::Bold);
  };
  const auto result = run([&](Stage& stage) {
    stage.run_in_frame([&](GLFWwindow*, UiContext&) {
      const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
      ASSERT_EQ(atlas.Fonts.Size, 5) << "the window's four and the application's";
      EXPECT_EQ(atlas.Fonts[4], title);
      EXPECT_NE(atlas.TexID, nullptr) << "uploaded";
      EXPECT_NE(title->FindGlyphNoFallback(0x20BD), nullptr) << "₽ rasterised";
      EXPECT_NE(fonts_thread, std::this_thread::get_id());
    });
  });
  ASSERT_TRUE(result) << result.error();
  EXPECT_FALSE(context_while_adding) << "the fonts' thread ran beside a toolkit context";
}

TEST_F(WindowTest, WithoutItsFontTheWindowEndsWithTheFontsText) {
  ASSERT_TRUE(display_.ok());
  // The window ends before any application could keep Mesa's driver loaded (as
  // keep_gl_driver_loaded does): the software driver the display uses is kept from the start.
  if (void* driver = dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE)) dlclose(driver);
  brovik::testing::TempFolder empty;
  brovik::testing::ScopedEnv no_fonts("XDG_DATA_DIRS", empty.path().string());
  bool added = false;
  options_.screen_fonts = [&](ImFontAtlas&) { added = true; };
  bool created = false;
  const auto result = run_window(options_, [&](std::shared_ptr<UiContext>) {
    created = true;
    return std::unique_ptr<Application>();
  });
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Не найден шрифт DejaVu Sans (пакет fonts-dejavu-core).");
  EXPECT_FALSE(added);
  EXPECT_FALSE(created);
}

GLuint gl_name(const Texture& texture) { return static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(texture.id())); }

TEST_F(WindowTest, TexturesHoldTheirPixelsAndGoWithTheirLastReference) {
  ASSERT_TRUE(display_.ok());
  std::shared_ptr<Texture> outliving;
  const auto result = run([&](Stage& stage) {
    std::shared_ptr<Texture> photo;
    stage.run_in_frame([&](GLFWwindow*, UiContext& ui) {
      std::vector<std::uint8_t> pixels(3 * 2 * 4);
      for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 10);
      photo = ui.upload_texture("product-1-7", 3, 2, pixels);
      ASSERT_NE(photo, nullptr);
      EXPECT_EQ(photo->width(), 3);
      EXPECT_EQ(photo->height(), 2);
      glBindTexture(GL_TEXTURE_2D, gl_name(*photo));
      std::vector<std::uint8_t> stored(pixels.size());
      glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, stored.data());
      EXPECT_EQ(stored, pixels);
      const struct {
        GLenum parameter;
        GLint value;
      } sampling[] = {{GL_TEXTURE_MIN_FILTER, GL_LINEAR}, {GL_TEXTURE_MAG_FILTER, GL_LINEAR},
                      {GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE}, {GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE}};
      for (const auto& s : sampling) {
        GLint value = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, s.parameter, &value);
        EXPECT_EQ(value, s.value) << std::hex << s.parameter;
      }
      glBindTexture(GL_TEXTURE_2D, 0);
      ImGui::Begin("Фотография товара");
      ImGui::Image(photo->id(), ImVec2(3, 2));
      ImGui::End();

      const struct {
        const char* name;
        int width, height;
        std::size_t bytes;
      } refused[] = {{"a byte short", 3, 2, 23},  {"a byte over", 3, 2, 25},      {"no width", 0, 2, 0},
                     {"negative height", 3, -2, 24}, {"beyond 32 bits", 65536, 65536, 16}};
      for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        const std::vector<std::uint8_t> bytes(r.bytes);
        EXPECT_EQ(ui.upload_texture("refused", r.width, r.height, bytes), nullptr);
      }
      outliving = ui.upload_texture("brovik-logo", 1, 1, std::vector<std::uint8_t>(4, 255));
    });
    const GLuint name = gl_name(*photo);
    std::thread([&] { photo.reset(); }).join();  // a worker let go of the last reference
    // The frame running when the reference went may have passed its deletions already; the one
    // after it starts with them.
    stage.run_in_frame([](GLFWwindow*, UiContext&) {});
    stage.run_in_frame([&](GLFWwindow*, UiContext&) { EXPECT_EQ(glIsTexture(name), GL_FALSE); });
  });
  ASSERT_TRUE(result) << result.error();
  ASSERT_NE(outliving, nullptr);
  outliving.reset();  // after the context: nothing left to release
}

TEST_F(WindowTest, ActivationFromAnotherThreadShowsRestoresAndFocusesTheWindow) {
  ASSERT_TRUE(display_.ok());
  WindowManager manager;
  ASSERT_TRUE(manager.ok()) << manager.failure();
  struct Case {
    const char* name;
    void (*away)(GLFWwindow*);
  };
  const Case cases[] = {{"minimised", glfwIconifyWindow}, {"hidden", glfwHideWindow}};
  const auto result = run([&](Stage& stage) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      stage.run_in_frame([&](GLFWwindow* window, UiContext&) { c.away(window); });
      // The window manager answers in its own time: up to 20 s, which a busy machine cannot use up.
      bool away = false;
      for (int i = 0; i < 400 && !away; ++i) {
        std::this_thread::sleep_for(50ms);
        stage.run_in_frame([&](GLFWwindow* window, UiContext&) {
          away = glfwGetWindowAttrib(window, GLFW_FOCUSED) == GLFW_FALSE &&
                 (glfwGetWindowAttrib(window, GLFW_ICONIFIED) == GLFW_TRUE ||
                  glfwGetWindowAttrib(window, GLFW_VISIBLE) == GLFW_FALSE);
        });
      }
      ASSERT_TRUE(away);

      const int before = stage.frame_count();
      std::thread([&] { stage.ui->activate(); }).join();
      ASSERT_TRUE(stage.wait([&] { return stage.frames > before; })) << "activation draws";
      bool forward = false;
      for (int i = 0; i < 400 && !forward; ++i) {
        stage.run_in_frame([&](GLFWwindow* window, UiContext&) {
          forward = glfwGetWindowAttrib(window, GLFW_VISIBLE) == GLFW_TRUE &&
                    glfwGetWindowAttrib(window, GLFW_ICONIFIED) == GLFW_FALSE &&
                    glfwGetWindowAttrib(window, GLFW_FOCUSED) == GLFW_TRUE;
        });
        if (!forward) std::this_thread::sleep_for(50ms);
      }
      EXPECT_TRUE(forward);
      // The picture is back, drawn again after the window system had dropped it.
      bool drawn = false;
      for (int i = 0; i < 400 && !drawn; ++i) {
        drawn = testing::x_window_pixel(stage.x_window, 2, 2) == kBackground;
        if (!drawn) std::this_thread::sleep_for(50ms);
      }
      EXPECT_TRUE(drawn);
    }
  });
  ASSERT_TRUE(result) << result.error();
}

TEST(Window, WithoutADisplayTheFailureIsTheWindowingLibrarysOwn) {
  brovik::testing::ScopedEnv no_display("DISPLAY", std::nullopt);
  brovik::testing::ScopedEnv no_wayland("WAYLAND_DISPLAY", std::nullopt);
  bool created = false;
  const auto result = run_window({"Brovik Розница", 640, 480, 320, 240, {}, {}, {}}, [&](std::shared_ptr<UiContext>) {
    created = true;
    return std::unique_ptr<Application>();
  });
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().starts_with("Не удалось открыть окно программы: ")) << result.error();
  EXPECT_GT(result.error().size(), std::string_view("Не удалось открыть окно программы: ").size());
  EXPECT_FALSE(created);
}

}  // namespace
}  // namespace brovik::platform
