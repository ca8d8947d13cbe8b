/*
 * Runs Dear ImGui frames with no window, in a context of its own built on one font atlas shared by
 * the whole process, and feeds the cashier's pointer, key and text input one frame at a time. Each
 * frame makes that context current, then draws whatever `draw_with` installed. Items are located
 * by making one the navigation target for a frame and reading back the rectangle the toolkit
 * recorded for it. `picture` turns the last frame's draw data into pixels on the processor.
 */
#include "app/headless_ui.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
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
  // Function statics: the lambda runs once, at the first call, so every context of the process
  // shares these already rasterised faces.
  static ImFontAtlas atlas;
  static const bool built = [] {
    EXPECT_TRUE(platform::add_ui_fonts(atlas));
    add_screen_fonts(atlas);
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    // Builds the atlas texture now; `picture` later asks for the same data and finds it ready.
    atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
    return true;
  }();
  (void)built;
  return atlas;
}
using Rgba = std::array<float, 4>;

Rgba unpacked(ImU32 colour) {
  return {static_cast<float>((colour >> IM_COL32_R_SHIFT) & 0xFF) / 255.0f,
          static_cast<float>((colour >> IM_COL32_G_SHIFT) & 0xFF) / 255.0f,
          static_cast<float>((colour >> IM_COL32_B_SHIFT) & 0xFF) / 255.0f,
          static_cast<float>((colour >> IM_COL32_A_SHIFT) & 0xFF) / 255.0f};
}

ImU32 packed(const Rgba& rgb) {
  // Clamps to 0..1 and rounds, so 0.5 becomes lround(127.5) = 128; alpha is always 255, so the
  // picture is opaque.
  const auto channel = [](float v) { return static_cast<ImU32>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return IM_COL32(channel(rgb[0]), channel(rgb[1]), channel(rgb[2]), 255);
}

// The font atlas's texels, read as the renderer's texture sampler reads them (nearest texel).
struct AtlasTexels {
  const unsigned char* rgba = nullptr;
  int width = 0;
  int height = 0;
  ImTextureID id = nullptr;

  Rgba at(ImTextureID texture, ImVec2 uv) const {
    // A texture other than the atlas samples as white, leaving the vertex colour alone.
    if (texture != id || rgba == nullptr) return {1.0f, 1.0f, 1.0f, 1.0f};
    // Nearest texel: uv.x 0.5 on a 512-texel row gives column 256; uv.x 1.0 gives 512, clamped to
    // 511.
    const int x = std::clamp(static_cast<int>(uv.x * static_cast<float>(width)), 0, width - 1);
    const int y = std::clamp(static_cast<int>(uv.y * static_cast<float>(height)), 0, height - 1);
    const unsigned char* texel = rgba + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {texel[0] / 255.0f, texel[1] / 255.0f, texel[2] / 255.0f, texel[3] / 255.0f};
  }
};

// One triangle of a draw command, blended into `canvas` at the pixel centres it covers inside
// `clip`; both windings count, as the renderer draws without culling.
void rasterise(const ImDrawVert& a, const ImDrawVert& b, const ImDrawVert& c, const ImVec4& clip, ImTextureID texture,
               const AtlasTexels& atlas, int width, int height, std::vector<Rgba>& canvas) {
  const auto edge = [](const ImVec2& p, const ImVec2& q, float x, float y) {
    return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
  };
  // Twice the signed area. Its sign follows the winding, and dividing the weights by it below
  // makes them positive inside for either winding; zero is a degenerate triangle, which covers no
  // pixel.
  const float area = edge(a.pos, b.pos, c.pos.x, c.pos.y);
  if (area == 0.0f) return;
  // The triangle's bounding box, cut to both the canvas and the command's clip rectangle; the far
  // edges are rounded up and exclusive.
  const int x0 = std::max({0, static_cast<int>(std::floor(std::min({a.pos.x, b.pos.x, c.pos.x}))), static_cast<int>(clip.x)});
  const int y0 = std::max({0, static_cast<int>(std::floor(std::min({a.pos.y, b.pos.y, c.pos.y}))), static_cast<int>(clip.y)});
  const int x1 = std::min({width, static_cast<int>(std::ceil(std::max({a.pos.x, b.pos.x, c.pos.x}))), static_cast<int>(std::ceil(clip.z))});
  const int y1 = std::min({height, static_cast<int>(std::ceil(std::max({a.pos.y, b.pos.y, c.pos.y}))), static_cast<int>(std::ceil(clip.w))});
  const Rgba ca = unpacked(a.col), cb = unpacked(b.col), cc = unpacked(c.col);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const float px = static_cast<float>(x) + 0.5f;
      const float py = static_cast<float>(y) + 0.5f;
      // Barycentric weights at the pixel centre. The third comes from all three summing to 1, and
      // a negative weight puts the centre outside; a centre exactly on an edge counts as inside.
      const float wa = edge(b.pos, c.pos, px, py) / area;
      const float wb = edge(c.pos, a.pos, px, py) / area;
      const float wc = 1.0f - wa - wb;
      if (wa < 0.0f || wb < 0.0f || wc < 0.0f) continue;
      const ImVec2 uv(wa * a.uv.x + wb * b.uv.x + wc * c.uv.x, wa * a.uv.y + wb * b.uv.y + wc * c.uv.y);
      const Rgba texel = atlas.at(texture, uv);
      Rgba& pixel = canvas[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
      // Source-over blending of the colour channels only, so the canvas's alpha stays at its
      // starting 1.
      const float alpha = (wa * ca[3] + wb * cb[3] + wc * cc[3]) * texel[3];
      for (int i = 0; i < 3; ++i) {
        const float source = (wa * ca[i] + wb * cb[i] + wc * cc[i]) * texel[i];
        pixel[i] = source * alpha + pixel[i] * (1.0f - alpha);
      }
    }
  }
}

}  // namespace

HeadlessUi::HeadlessUi(ImVec2 display) : context_(ImGui::CreateContext(&window_fonts())) {
  // The toolkit makes a new context current only when none is: another may still live.
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  // No settings file, so window places and sizes do not carry from one test to the next.
  io.IniFilename = nullptr;
  io.DisplaySize = display;
  // A fixed step, so timings measured in frames repeat from run to run.
  io.DeltaTime = 1.0f / 60.0f;
  // `press_enter` sets this key slot down; the toolkit reads it as Enter through this map.
  io.KeyMap[ImGuiKey_Enter] = kEnterKey;
  apply_light_theme(ImGui::GetStyle());
}

HeadlessUi::~HeadlessUi() { ImGui::DestroyContext(context_); }

void HeadlessUi::draw_with(const RetailApp& app, std::function<void()> draw) {
  // `app` is held by reference and must outlive every frame drawn; the rules are checked after the
  // screens have drawn.
  draw_ = [&app, draw = std::move(draw)] {
    draw();
    check_state(app);
  };
}

void HeadlessUi::frame() {
  ImGui::SetCurrentContext(context_);
  ImGui::NewFrame();
  if (draw_) draw_();
  // `Render` finishes the draw data that `picture` and the text watch read.
  ImGui::Render();
}

HeadlessUi::Picture HeadlessUi::picture() const {
  ImGui::SetCurrentContext(context_);
  ImFontAtlas& fonts = *ImGui::GetIO().Fonts;
  AtlasTexels atlas;
  unsigned char* rgba = nullptr;
  fonts.GetTexDataAsRGBA32(&rgba, &atlas.width, &atlas.height);
  atlas.rgba = rgba;
  atlas.id = fonts.TexID;
  // The headless display starts at (0, 0): positions and clip rectangles are the picture's own.
  const ImDrawData* data = ImGui::GetDrawData();
  Picture picture;
  // The display size, truncated to whole pixels.
  picture.width = static_cast<int>(ImGui::GetIO().DisplaySize.x);
  picture.height = static_cast<int>(ImGui::GetIO().DisplaySize.y);
  std::vector<Rgba> canvas(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height),
                           Rgba{0.0f, 0.0f, 0.0f, 1.0f});
  if (data != nullptr && data->Valid) {
    for (int l = 0; l < data->CmdListsCount; ++l) {
      const ImDrawList& list = *data->CmdLists[l];
      for (const ImDrawCmd& command : list.CmdBuffer) {
        if (command.UserCallback != nullptr) continue;
        // Indices are taken three at a time; `i + 2 < ElemCount` leaves out a trailing partial
        // triangle.
        for (unsigned int i = 0; i + 2 < command.ElemCount; i += 3) {
          const ImDrawIdx* index = list.IdxBuffer.Data + command.IdxOffset + i;
          const ImDrawVert* vertices = list.VtxBuffer.Data + command.VtxOffset;
          rasterise(vertices[index[0]], vertices[index[1]], vertices[index[2]], command.ClipRect, command.GetTexID(), atlas,
                    picture.width, picture.height, canvas);
        }
      }
    }
  }
  picture.pixels.reserve(canvas.size());
  for (const Rgba& pixel : canvas) picture.pixels.push_back(packed(pixel));
  return picture;
}

ImGuiWindow* HeadlessUi::window(std::string_view name) const {
  for (ImGuiWindow* window : context_->Windows) {
    // The first active window, in the context's window order, whose name starts with `name`.
    if (std::string_view(window->Name).starts_with(name) && window->Active) return window;
  }
  return nullptr;
}

ImRect HeadlessUi::measure(ImGuiWindow* window, ImGuiID id) {
  if (window == nullptr) return {};
  ImGuiContext& g = *context_;
  // Makes `id` the navigation target with no visible highlight, so the frame below has the toolkit
  // store where that item was drawn.
  g.NavWindow = window;
  g.NavId = id;
  g.NavLayer = ImGuiNavLayer_Main;
  g.NavDisableHighlight = true;
  // A window that just took the focus would otherwise have the toolkit pick its first item.
  g.NavInitRequest = false;
  g.NavInitResultId = 0;
  // Cleared so that a rectangle left from an earlier frame is never returned.
  window->NavRectRel[ImGuiNavLayer_Main] = ImRect();
  frame();
  // False when no item with this id was drawn in that frame.
  const bool alive = g.NavIdIsAlive;
  const ImRect rect = ImGui::WindowRectRelToAbs(window, window->NavRectRel[ImGuiNavLayer_Main]);
  // Dropped afterwards so that later frames do not keep navigating to the item.
  g.NavId = 0;
  if (!alive) return {};
  return rect;
}

ImRect HeadlessUi::item(std::string_view window_name, std::string_view label) {
  ImGuiWindow* found = window(window_name);
  if (found == nullptr) return {};
  // The id the toolkit gives a label drawn directly in the window: its hash seeded with the
  // window's id.
  return measure(found, ImHashStr(label.data(), label.size(), found->ID));
}

ImRect HeadlessUi::item(std::string_view window_name, int pushed_id, std::string_view label) {
  ImGuiWindow* found = window(window_name);
  if (found == nullptr) return {};
  // An item drawn under `PushID(pushed_id)`: the int's hash becomes the seed for the label.
  const ImGuiID seed = ImHashData(&pushed_id, sizeof(pushed_id), found->ID);
  return measure(found, ImHashStr(label.data(), label.size(), seed));
}

ImVec2 HeadlessUi::close_button(std::string_view window_name) const {
  ImGuiWindow* found = window(window_name);
  if (found == nullptr) return ImVec2(-1.0f, -1.0f);
  const ImRect bar = found->TitleBarRect();
  // The bar's right edge, less the frame padding and half of the button's font-size square.
  return ImVec2(bar.Max.x - context_->Style.FramePadding.x - found->CalcFontSize() * 0.5f, bar.GetCenter().y);
}

void HeadlessUi::click(ImVec2 at) {
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = at;
  // The pointer moves in a frame of its own, so the toolkit sees the item hovered before the press
  // arrives.
  frame();
  io.MouseDown[0] = true;
  frame();
  io.MouseDown[0] = false;
  frame();
}

void HeadlessUi::drag(ImVec2 from, ImVec2 to) {
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = from;
  frame();
  io.MouseDown[0] = true;
  frame();
  // Eight equal steps: a drag from x 0 to x 80 moves 10 points per frame, and the last step lands
  // exactly on `to`.
  constexpr int kSteps = 8;
  for (int step = 1; step <= kSteps; ++step) {
    const float part = static_cast<float>(step) / kSteps;
    io.MousePos = ImVec2(from.x + (to.x - from.x) * part, from.y + (to.y - from.y) * part);
    frame();
  }
  io.MouseDown[0] = false;
  frame();
}

void HeadlessUi::resize(ImVec2 display) {
  ImGui::SetCurrentContext(context_);
  ImGui::GetIO().DisplaySize = display;
}

void HeadlessUi::type(const char* utf8) {
  ImGui::GetIO().AddInputCharactersUTF8(utf8);
  frame();
}

void HeadlessUi::type_value(const ImRect& field, const char* utf8) {
  ImGuiIO& io = ImGui::GetIO();
  // Ctrl stays down through all three frames of the click and is let go before typing begins.
  io.KeyCtrl = true;
  click(field);
  io.KeyCtrl = false;
  type(utf8);
  press_enter();
}

void HeadlessUi::press_enter() {
  ImGuiIO& io = ImGui::GetIO();
  // Down for one frame and up the next, so the toolkit sees a single press.
  io.KeysDown[kEnterKey] = true;
  frame();
  io.KeysDown[kEnterKey] = false;
  frame();
}

}  // namespace brovik::app
