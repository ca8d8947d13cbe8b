#include "app/cut_texts.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <cfloat>
#include <cstring>

// BROVIK_ADD_TEXT and BROVIK_ADD_PLAIN_TEXT are the linker names of the toolkit's two text
// entries of `ImDrawList` (tests/CMakeLists.txt): the test program's links send every call of
// them from another object file to `__wrap_` of the name, and `__real_` names the toolkit's own.
#define BROVIK_JOIN(a, b) a##b
#define BROVIK_WRAPPED(name) BROVIK_JOIN(__wrap_, name)
#define BROVIK_REAL(name) BROVIK_JOIN(__real_, name)

namespace brovik::app {
namespace {

CutTextWatch* g_watch = nullptr;

// Within a pixel: the toolkit rounds places to whole pixels.
constexpr float kSlack = 1.0f;

bool same_edge(float a, float b) { return a - b <= kSlack && b - a <= kSlack; }

// Whether `edge` of the clip rectangle on this axis is where a window that the cashier scrolls
// on that axis (its scroll bar shown) ends its view: what goes on past it is scrolled to.
bool scrolled_edge(const ImGuiWindow* window, bool vertical, bool far, float edge) {
  for (; window != nullptr; window = window->ParentWindow) {
    if (!(vertical ? window->ScrollbarY : window->ScrollbarX)) continue;
    const ImRect& view = window->InnerClipRect;
    const float own = vertical ? (far ? view.Max.y : view.Min.y) : (far ? view.Max.x : view.Min.x);
    if (same_edge(own, edge)) return true;
  }
  return false;
}

// Whether the text is the value of the text field drawn last: the field draws it with a face
// named and its own clip, its box, from the box's left padding less what the cashier scrolled.
// A drag value names no face; a text drawn after the field starts below or right of the box.
bool field_value(const ImGuiContext& g, const ImFont* font, ImU32 colour, ImVec2 at, const ImVec4* own_clip) {
  if ((g.LastItemData.InFlags & ImGuiItemFlags_Inputable) == 0) return false;
  if (font == nullptr || own_clip == nullptr || colour != ImGui::GetColorU32(ImGuiCol_Text)) return false;
  const ImRect& box = g.LastItemData.NavRect;
  const bool clipped_to_box = same_edge(own_clip->x, box.Min.x) && same_edge(own_clip->y, box.Min.y) &&
                              same_edge(own_clip->z, box.Max.x) && same_edge(own_clip->w, box.Max.y);
  return clipped_to_box && at.y >= box.Min.y && at.y < box.Max.y && at.x < box.Max.x;
}

void watch_text(const ImDrawList& list, const ImFont* font, float size, ImVec2 at, ImU32 colour, const char* begin,
                const char* end, float wrap, const ImVec4* own_clip) {
  if (g_watch == nullptr || begin == nullptr) return;
  if (end == nullptr) end = begin + std::strlen(begin);
  // What the toolkit itself leaves undrawn.
  if (begin == end || (colour & IM_COL32_A_MASK) == 0) return;
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  if (field_value(g, font, colour, at, own_clip)) return;
  if (font == nullptr) font = list._Data->Font;
  if (size == 0.0f) size = list._Data->FontSize;
  ImVec4 clip = list._CmdHeader.ClipRect;
  if (own_clip != nullptr) {
    clip.x = ImMax(clip.x, own_clip->x);
    clip.y = ImMax(clip.y, own_clip->y);
    clip.z = ImMin(clip.z, own_clip->z);
    clip.w = ImMin(clip.w, own_clip->w);
  }
  const ImVec2 whole = font->CalcTextSizeA(size, FLT_MAX, wrap, begin, end);
  const ImRect box(at, ImVec2(at.x + whole.x, at.y + whole.y));
  // Not drawn: above or below what the window shows.
  if (box.Max.y <= clip.y || box.Min.y >= clip.w) return;
  g_watch->count();
  const ImGuiWindow* window = g.CurrentWindow;
  float past = 0.0f;
  const auto over = [&](float reach, bool vertical, bool far, float edge) {
    if (reach > kSlack && !scrolled_edge(window, vertical, far, edge)) past = ImMax(past, reach);
  };
  over(clip.x - box.Min.x, false, false, clip.x);
  over(box.Max.x - clip.z, false, true, clip.z);
  over(clip.y - box.Min.y, true, false, clip.y);
  over(box.Max.y - clip.w, true, true, clip.w);
  if (past > 0.0f) g_watch->note({window != nullptr ? window->Name : "", std::string(begin, end), past});
}

}  // namespace

std::string listed(const std::vector<CutText>& cut) {
  std::string out;
  for (const CutText& c : cut) out += "\n  " + c.window + ": «" + c.text + "» " + std::to_string(c.past) + " px past";
  return out;
}

CutTextWatch::CutTextWatch() { g_watch = this; }
CutTextWatch::~CutTextWatch() { g_watch = nullptr; }

}  // namespace brovik::app

extern "C" {

void BROVIK_REAL(BROVIK_ADD_TEXT)(ImDrawList* list, const ImFont* font, float size, const ImVec2& at, ImU32 colour,
                                  const char* begin, const char* end, float wrap, const ImVec4* own_clip);
void BROVIK_REAL(BROVIK_ADD_PLAIN_TEXT)(ImDrawList* list, const ImVec2& at, ImU32 colour, const char* begin,
                                        const char* end);

void BROVIK_WRAPPED(BROVIK_ADD_TEXT)(ImDrawList* list, const ImFont* font, float size, const ImVec2& at, ImU32 colour,
                                     const char* begin, const char* end, float wrap, const ImVec4* own_clip) {
  brovik::app::watch_text(*list, font, size, at, colour, begin, end, wrap, own_clip);
  BROVIK_REAL(BROVIK_ADD_TEXT)(list, font, size, at, colour, begin, end, wrap, own_clip);
}

void BROVIK_WRAPPED(BROVIK_ADD_PLAIN_TEXT)(ImDrawList* list, const ImVec2& at, ImU32 colour, const char* begin,
                                           const char* end) {
  brovik::app::watch_text(*list, nullptr, 0.0f, at, colour, begin, end, 0.0f, nullptr);
  BROVIK_REAL(BROVIK_ADD_PLAIN_TEXT)(list, at, colour, begin, end);
}

}  // extern "C"
