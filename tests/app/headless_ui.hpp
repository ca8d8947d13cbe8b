#pragma once
// Dear ImGui without a window: a context of its own with the display size of the workstation's
// window (the size it opens at, unless a test asks for another), the program's fonts and theme,
// and the cashier's input fed in frame by frame. Widgets are found by the toolkit's own item
// ids: the item is made the navigation target for one frame, which has the toolkit record where
// it was drawn.
#include <imgui.h>
#include <imgui_internal.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace brovik::app {

struct RetailApp;

class HeadlessUi {
 public:
  explicit HeadlessUi(ImVec2 display = ImVec2(1280.0f, 820.0f));
  ~HeadlessUi();
  HeadlessUi(const HeadlessUi&) = delete;
  HeadlessUi& operator=(const HeadlessUi&) = delete;

  // What every following frame draws.
  void draw_with(std::function<void()> draw) { draw_ = std::move(draw); }
  // The same over the window's state `app`, whose rules each frame checks after drawing, as the
  // window does (`check_state`).
  void draw_with(const RetailApp& app, std::function<void()> draw);
  void frame();

  // The toolkit window whose name starts with `name` (a child's name is its parent's, "/", its
  // own and a number), and an item's screen rectangle in it; an empty rectangle when the item
  // was not drawn in the last frame.
  ImGuiWindow* window(std::string_view name) const;
  ImRect item(std::string_view window_name, std::string_view label);
  ImRect item(std::string_view window_name, int pushed_id, std::string_view label);

  // The centre of a toolkit window's title-bar close button, where the toolkit puts it: one
  // font size square and its frame padding at the right of the bar.
  ImVec2 close_button(std::string_view window_name) const;

  // What the last frame drew, rasterised on the processor as the window's renderer draws it:
  // every triangle of its draw lists inside its clip rectangle, the vertices' colours times the
  // font atlas's texels (any other texture taken as white), blended over black. Pixels are
  // points: the headless display has no scaling.
  struct Picture {
    int width = 0;
    int height = 0;
    std::vector<ImU32> pixels;  // row by row, opaque
    ImU32 at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }
  };
  Picture picture() const;

  // Moves the pointer there, presses and releases the left button, a frame for each.
  void click(ImVec2 at);
  void click(const ImRect& rect) { click(rect.GetCenter()); }
  // Presses the left button at `from`, moves the pointer to `to` in a few frames with the button
  // held and releases it there: a window dragged by its title bar.
  void drag(ImVec2 from, ImVec2 to);
  // The main window made this size, as the window system reports it before a frame.
  void resize(ImVec2 display);
  void type(const char* utf8);
  void press_enter();
  // A value typed into a drag value, as the cashier does it: a click with Ctrl held turns the
  // drag into a text field, the typed text replaces what it showed, Enter applies it.
  void type_value(const ImRect& field, const char* utf8);

 private:
  ImRect measure(ImGuiWindow* window, ImGuiID id);

  ImGuiContext* context_ = nullptr;
  std::function<void()> draw_;
};

}  // namespace brovik::app
