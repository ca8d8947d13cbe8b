#include "app/headless_ui.hpp"

#include <gtest/gtest.h>

#include <string>

#include "app/look/theme.hpp"
#include "app/look/widgets.hpp"
#include "app/window/state_check.hpp"
#include "platform/ui_fonts.hpp"

namespace brovik::app {
namespace {
// Any free slot of the toolkit's key array stands for the Enter key.
constexpr int kEnterKey = 300;

// The window's own faces, so that sizes and wrapping are the program's; rasterised once for
// every test of the process.
ImFontAtlas& window_fonts() {
  static ImFontAtlas atlas;
  static const bool built = [] {
    EXPECT_TRUE(platform::add_ui_fonts(atlas));
    add_screen_fonts(atlas);
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
    return true;
  }();
  (void)built;
  return atlas;
}
}  // namespace

HeadlessUi::HeadlessUi() : context_(ImGui::CreateContext(&window_fonts())) {
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = ImVec2(1280.0f, 820.0f);
  io.DeltaTime = 1.0f / 60.0f;
  io.KeyMap[ImGuiKey_Enter] = kEnterKey;
  apply_light_theme(ImGui::GetStyle());
}

HeadlessUi::~HeadlessUi() { ImGui::DestroyContext(context_); }

void HeadlessUi::draw_with(const RetailApp& app, std::function<void()> draw) {
  draw_ = [&app, draw = std::move(draw)] {
    draw();
    check_state(app);
  };
}

void HeadlessUi::frame() {
  ImGui::SetCurrentContext(context_);
  ImGui::NewFrame();
  if (draw_) draw_();
  ImGui::Render();
}

ImGuiWindow* HeadlessUi::window(std::string_view name) const {
  for (ImGuiWindow* window : context_->Windows) {
    if (std::string_view(window->Name).starts_with(name) && window->Active) return window;
  }
  return nullptr;
}

ImRect HeadlessUi::measure(ImGuiWindow* window, ImGuiID id) {
  if (window == nullptr) return {};
  ImGuiContext& g = *context_;
  g.NavWindow = window;
  g.NavId = id;
  g.NavLayer = ImGuiNavLayer_Main;
  g.NavDisableHighlight = true;
  // A window that just took the focus would otherwise have the toolkit pick its first item.
  g.NavInitRequest = false;
  g.NavInitResultId = 0;
  window->NavRectRel[ImGuiNavLayer_Main] = ImRect();
  frame();
  const bool alive = g.NavIdIsAlive;
  const ImRect rect = ImGui::WindowRectRelToAbs(window, window->NavRectRel[ImGuiNavLayer_Main]);
  g.NavId = 0;
  if (!alive) return {};
  return rect;
}

ImRect HeadlessUi::item(std::string_view window_name, std::string_view label) {
  ImGuiWindow* found = window(window_name);
  if (found == nullptr) return {};
  return measure(found, ImHashStr(label.data(), label.size(), found->ID));
}

ImRect HeadlessUi::item(std::string_view window_name, int pushed_id, std::string_view label) {
  ImGuiWindow* found = window(window_name);
  if (found == nullptr) return {};
  const ImGuiID seed = ImHashData(&pushed_id, sizeof(pushed_id), found->ID);
  return measure(found, ImHashStr(label.data(), label.size(), seed));
}

ImVec2 HeadlessUi::close_button(std::string_view window_name) const {
  ImGuiWindow* found = window(window_name);
  if (found == nullptr) return ImVec2(-1.0f, -1.0f);
  const ImRect bar = found->TitleBarRect();
  return ImVec2(bar.Max.x - context_->Style.FramePadding.x - found->CalcFontSize() * 0.5f, bar.GetCenter().y);
}

void HeadlessUi::click(ImVec2 at) {
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = at;
  frame();
  io.MouseDown[0] = true;
  frame();
  io.MouseDown[0] = false;
  frame();
}

void HeadlessUi::type(const char* utf8) {
  ImGui::GetIO().AddInputCharactersUTF8(utf8);
  frame();
}

void HeadlessUi::type_value(const ImRect& field, const char* utf8) {
  ImGuiIO& io = ImGui::GetIO();
  io.KeyCtrl = true;
  click(field);
  io.KeyCtrl = false;
  type(utf8);
  press_enter();
}

void HeadlessUi::press_enter() {
  ImGuiIO& io = ImGui::GetIO();
  io.KeysDown[kEnterKey] = true;
  frame();
  io.KeysDown[kEnterKey] = false;
  frame();
}

}  // namespace brovik::app
