#include "app/look/widgets.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/look/texts.hpp"
#include "platform/ui_fonts.hpp"

namespace brovik::app {
namespace {

bool is_bold(const ImFont* font) {
  return font->ConfigData != nullptr && std::string_view(font->ConfigData->Name).find("Bold") != std::string_view::npos;
}

// The atlas is rasterised at the screen's pixels per point, and the window lays out in pixels.
float pixels(float points) {
  const ImGuiIO& io = ImGui::GetIO();
  const ImFont* body = io.FontDefault != nullptr ? io.FontDefault : io.Fonts->Fonts[0];
  return points * body->FontSize / platform::text_size::body;
}

// The face of the atlas that draws `points` of this weight best: the smallest at least that
// large (drawn a little smaller), else the largest; none when the atlas has no face of that
// weight.
ImFont* font_for(float points, bool bold) {
  const float wanted = pixels(points);
  ImFont* best = nullptr;
  for (ImFont* font : ImGui::GetIO().Fonts->Fonts) {
    if (is_bold(font) != bold) continue;
    const bool large_enough = font->FontSize >= wanted;
    if (best == nullptr) {
      best = font;
    } else if (large_enough ? (best->FontSize < wanted || font->FontSize < best->FontSize)
                            : (best->FontSize < wanted && font->FontSize > best->FontSize)) {
      best = font;
    }
  }
  return best;
}

ImFont* bold_font() { return font_for(platform::text_size::body, true); }

ImVec2 add(ImVec2 a, ImVec2 b) { return ImVec2(a.x + b.x, a.y + b.y); }

// How many bytes the UTF-8 sequence starting with `lead` takes.
int sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  return 4;
}

// Cuts the field's text after its limit of characters, whatever way they came in.
int limit_characters(ImGuiInputTextCallbackData* data) {
  if (data->EventFlag != ImGuiInputTextFlags_CallbackEdit) return 0;
  const std::size_t max_chars = *static_cast<const std::size_t*>(data->UserData);
  std::size_t chars = 0;
  for (int at = 0; at < data->BufTextLen; at += sequence_length(static_cast<unsigned char>(data->Buf[at]))) {
    if (chars == max_chars) {
      data->DeleteChars(at, data->BufTextLen - at);
      break;
    }
    ++chars;
  }
  return 0;
}

// Draws the field over `buffer` (NUL-terminated, `buffer.size()` bytes of room).
bool field_over(const char* id, std::span<char> buffer, std::size_t max_chars, const FieldLook& look) {
  ImGui::SetNextItemWidth(look.width);
  ImGuiInputTextFlags flags = ImGuiInputTextFlags_CallbackEdit;
  if (look.masked) flags |= ImGuiInputTextFlags_Password;
  // The frame's height follows its padding around one line of text.
  const float font_height = ImGui::GetFontSize();
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                      ImVec2(look.padding.x, std::max(0.0f, (look.height - font_height) / 2.0f)));
  std::size_t limit = max_chars;
  const bool changed = ImGui::InputTextWithHint(id, look.hint, buffer.data(), buffer.size(), flags, limit_characters,
                                                &limit);
  ImGui::PopStyleVar();
  return changed;
}

// Room for `max_chars` characters of up to four bytes and the terminator.
std::size_t room_for(std::size_t max_chars) { return max_chars * 4 + 1; }

template <class T>
void wipe_vector(ImVector<T>& v) {
  if (v.Data != nullptr) wipe_bytes(v.Data, static_cast<std::size_t>(v.Capacity) * sizeof(T));
}

// What the frames note for a later frame or for the window, kept with the toolkit's context
// they were drawn in: a process may draw in several contexts (the tests do), and a frame count
// of one context says nothing of another's frames.
struct FrameMarks {
  // The frame in which a spinner was last drawn.
  int spinner_frame = -1;
  // The frame in which a floating window was last hidden while its content was measured.
  int measured_frame = -1;
  // The floating windows kept inside in `kept_frame`, and how their heights are set.
  int kept_frame = -1;
  std::vector<std::pair<ImGuiID, FloatingHeight>> kept;
};

void forget_marks(ImGuiContext*, ImGuiContextHook* hook) { delete static_cast<FrameMarks*>(hook->UserData); }

// The current context's marks: made at their first use, owned by the context from then on and
// deleted when it is destroyed.
FrameMarks& marks() {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  for (const ImGuiContextHook& hook : g.Hooks)
    if (hook.Callback == forget_marks) return *static_cast<FrameMarks*>(hook.UserData);
  auto made = std::make_unique<FrameMarks>();
  ImGuiContextHook hook;
  hook.Type = ImGuiContextHookType_Shutdown;
  hook.Callback = forget_marks;
  hook.UserData = made.get();
  ImGui::AddContextHook(&g, &hook);
  return *made.release();
}

}  // namespace

ImFont* face(const TextLook& look) {
  if (ImFont* font = font_for(look.size, look.bold)) return font;
  return ImGui::GetFont();
}

void add_screen_fonts(ImFontAtlas& atlas) {
  struct Face {
    float points;
    platform::FontWeight weight;
  };
  // The titles of the welcome panel, the sign-in card and the header, the Yandex letter and the
  // brand word, the welcome subtitle, the field labels.
  constexpr Face kFaces[] = {{34, platform::FontWeight::Bold},    {25, platform::FontWeight::Bold},
                             {22, platform::FontWeight::Bold},    {19, platform::FontWeight::Regular},
                             {17, platform::FontWeight::Regular}, {13, platform::FontWeight::Bold}};
  // A face that cannot be read is drawn from the nearest one the atlas has.
  for (const auto& face : kFaces) platform::add_ui_font(atlas, face.points, face.weight);
}

ImVec2 text_size(std::string_view text, const TextLook& look) {
  return face(look)->CalcTextSizeA(pixels(look.size), FLT_MAX, 0.0f, text.data(), text.data() + text.size());
}

namespace {

// A piece of text in the look's face, colour and weight.
void draw_piece(ImVec2 at, std::string_view piece, const TextLook& look, float wrap) {
  ImFont* font = face(look);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const ImU32 colour = ImGui::GetColorU32(look.colour);  // fades inside a disabled scope
  const float size = pixels(look.size);
  draw->AddText(font, size, at, colour, piece.data(), piece.data() + piece.size(), wrap);
  // Without a bold face, a second pass a fraction of a point to the right thickens the strokes.
  if (look.bold && !is_bold(font))
    draw->AddText(font, size, add(at, ImVec2(0.6f, 0.0f)), colour, piece.data(), piece.data() + piece.size(), wrap);
}

// Draws the text as the look says and returns the room it takes.
ImVec2 draw_look(ImVec2 at, std::string_view text, const TextLook& look) {
  const ImFont* font = face(look);
  const float size = pixels(look.size);
  const float room = std::max(1.0f, ImGui::GetContentRegionAvail().x);
  if (!look.ellipsis || text_size(text, look).x <= room) {
    const float wrap = look.wrap ? room : 0.0f;
    draw_piece(at, text, look, wrap);
    return font->CalcTextSizeA(size, FLT_MAX, wrap, text.data(), text.data() + text.size());
  }
  // As much as fits before the ellipsis, without the blanks it would end with.
  const char* fits = text.data();
  const float mark = text_size(text::ellipsis, look).x;
  font->CalcTextSizeA(size, std::max(0.0f, room - mark), 0.0f, text.data(), text.data() + text.size(), &fits);
  std::string_view shown(text.data(), static_cast<std::size_t>(fits - text.data()));
  while (!shown.empty() && shown.back() == ' ') shown.remove_suffix(1);
  draw_piece(at, shown, look, 0.0f);
  const float mark_at = text_size(shown, look).x;
  draw_piece(add(at, ImVec2(mark_at, 0.0f)), text::ellipsis, look, 0.0f);
  return ImVec2(mark_at + mark, size);
}

}  // namespace

void draw_text(ImVec2 at, std::string_view text, const TextLook& look) { draw_look(at, text, look); }

void text(std::string_view text, const TextLook& look) {
  ImGui::Dummy(draw_look(ImGui::GetCursorScreenPos(), text, look));
}

void centred_text(std::string_view text, const TextLook& look) {
  const ImFont* font = face(look);
  const float size = pixels(look.size);
  const float room = std::max(1.0f, ImGui::GetContentRegionAvail().x);
  TextLook line_look = look;
  line_look.wrap = false;
  line_look.ellipsis = false;
  const ImVec2 top = ImGui::GetCursorScreenPos();
  float y = top.y;
  // The toolkit's own breaks, paragraph by paragraph: a word wider than the room is broken
  // where the room ends, and the blanks at a break are dropped.
  for (std::string_view rest = text; !rest.empty();) {
    const std::size_t newline = rest.find('\n');
    std::string_view paragraph = rest.substr(0, newline);
    rest = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);
    do {
      const char* begin = paragraph.data();
      const char* end = begin + paragraph.size();
      const char* at = font->CalcWordWrapPositionA(size / font->FontSize, begin, end, room);
      if (at == begin && begin != end)
        at = begin + std::min<std::ptrdiff_t>(sequence_length(static_cast<unsigned char>(*begin)), end - begin);
      std::string_view line(begin, static_cast<std::size_t>(at - begin));
      paragraph.remove_prefix(line.size());
      while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
      while (!paragraph.empty() && paragraph.front() == ' ') paragraph.remove_prefix(1);
      const float left = std::max(0.0f, (room - text_size(line, look).x) / 2.0f);
      draw_piece(ImVec2(top.x + left, y), line, line_look, 0.0f);
      y += size;
    } while (!paragraph.empty());
  }
  ImGui::Dummy(ImVec2(room, y - top.y));
}

void space(float points) { ImGui::SetCursorPosY(ImGui::GetCursorPosY() + points); }

bool styled_button(const char* label, ImVec2 min_size) {
  ImFont* bold = bold_font();
  if (bold != nullptr) ImGui::PushFont(bold);
  const ImVec2 padding = ImGui::GetStyle().FramePadding;
  const ImVec2 label_size = ImGui::CalcTextSize(label, nullptr, true);
  const ImVec2 size(std::max(min_size.x, label_size.x + 2.0f * padding.x),
                    std::max(min_size.y, label_size.y + 2.0f * padding.y));
  ImGui::PushStyleColor(ImGuiCol_Button, colour::accent.u32());
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, colour::accent.u32());
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, colour::accent.u32());
  ImGui::PushStyleColor(ImGuiCol_Text, colour::white.u32());
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 9.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
  const bool clicked = ImGui::Button(label, size);
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor(4);
  if (bold != nullptr) ImGui::PopFont();
  return clicked;
}

FrameLook card_frame() {
  return {.fill = colour::white.u32(),
          .border = colour::widget_border.u32(),
          .border_width = 1.0f,
          .margin = 24.0f,
          .rounding = 16.0f};
}

FrameLook note_frame() { return {.fill = colour::hovered_fill.u32(), .margin = 10.0f, .rounding = 8.0f}; }

namespace {

// The splitters of the frames open now and of those that were: their channels keep their room
// between frames. Window thread only.
struct SplitterPool {
  std::vector<std::unique_ptr<ImDrawListSplitter>> kept;
  std::size_t open = 0;
};
SplitterPool& splitter_pool() {
  static SplitterPool pool;
  return pool;
}

}  // namespace

ContentEnd::ContentEnd(float right) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  saved_work_max_ = window->WorkRect.Max.x;
  saved_content_max_ = window->ContentRegionRect.Max.x;
  window->WorkRect.Max.x = right;
  window->ContentRegionRect.Max.x = right;
}

ContentEnd::~ContentEnd() {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  window->WorkRect.Max.x = saved_work_max_;
  window->ContentRegionRect.Max.x = saved_content_max_;
}

Frame::Frame(const FrameLook& look) : look_(look) {
  SplitterPool& pool = splitter_pool();
  if (pool.open == pool.kept.size()) pool.kept.push_back(std::make_unique<ImDrawListSplitter>());
  splitter_ = pool.kept[pool.open++].get();
  if (look_.width <= 0.0f) look_.width = ImGui::GetContentRegionAvail().x;
  ImDrawList* draw = ImGui::GetWindowDrawList();
  // The contents go to the upper channel; the fill, known only once they are laid out, goes
  // below them when the frame ends.
  splitter_->Split(draw, 2);
  splitter_->SetCurrentChannel(draw, 1);
  outer_min_ = ImGui::GetCursorScreenPos();
  const float inset = look_.margin + look_.border_width;
  ImGui::SetCursorScreenPos(add(outer_min_, ImVec2(inset, inset)));
  ImGui::BeginGroup();
  // What is inside stops at the frame's inner edge.
  inner_end_.emplace(outer_min_.x + look_.width - inset);
}

Frame::~Frame() {
  ImGui::EndGroup();
  inner_end_.reset();
  const float inset = look_.margin + look_.border_width;
  const ImVec2 outer_max(outer_min_.x + look_.width, ImGui::GetItemRectMax().y + inset);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  splitter_->SetCurrentChannel(draw, 0);
  if ((look_.fill & IM_COL32_A_MASK) != 0)
    draw->AddRectFilled(outer_min_, outer_max, ImGui::GetColorU32(look_.fill), look_.rounding);
  if (look_.border_width > 0.0f && (look_.border & IM_COL32_A_MASK) != 0)
    draw->AddRect(outer_min_, outer_max, ImGui::GetColorU32(look_.border), look_.rounding, 0, look_.border_width);
  splitter_->Merge(draw);
  --splitter_pool().open;
  ImGui::SetCursorScreenPos(outer_min_);
  ImGui::Dummy(ImVec2(outer_max.x - outer_min_.x, outer_max.y - outer_min_.y));
}

void spinner(ImU32 stroke) {
  const float height = ImGui::GetTextLineHeight();
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(height, height));
  const ImVec2 centre(at.x + height / 2.0f, at.y + height / 2.0f);
  const float start = static_cast<float>(ImGui::GetTime()) * 6.0f;
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->PathArcTo(centre, height * 0.4f, start, start + 4.5f, 16);
  draw->PathStroke(ImGui::GetColorU32(stroke), 0, 2.0f);
  marks().spinner_frame = ImGui::GetFrameCount();
}

bool spinner_drawn() { return marks().spinner_frame == ImGui::GetFrameCount(); }

namespace {

// The floating window being begun, and where it stood when this frame's sizing of it began.
struct KeptInside {
  const char* name = nullptr;
  std::optional<ImVec2> standing;
};
KeptInside kept_inside;

// What a floating window keeps in its own storage: that the cashier resized it by hand since it
// opened, and the height of its content when it was last begun.
const ImGuiID kResizedByHand = ImHashStr("brovik-resized-by-hand");
const ImGuiID kContentHeight = ImHashStr("brovik-content-height");

// The part of the main window a floating window may take: the main window less the inset at
// every edge.
ImRect floating_room() {
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  return ImRect(ImVec2(kFloatingInset, kFloatingInset),
                ImVec2(display.x - kFloatingInset, display.y - kFloatingInset));
}

// Whether the cashier is resizing the window by one of its corners or edges right now.
bool resized_by_hand(ImGuiWindow* window) {
  const ImGuiID active = ImGui::GetActiveID();
  if (active == 0) return false;
  for (int corner = 0; corner < 4; ++corner)
    if (active == ImGui::GetWindowResizeCornerID(window, corner)) return true;
  for (const ImGuiDir edge : {ImGuiDir_Left, ImGuiDir_Right, ImGuiDir_Up, ImGuiDir_Down})
    if (active == ImGui::GetWindowResizeBorderID(window, edge)) return true;
  return false;
}

// Whether the window's height follows its content now.
bool follows_content(const ImGuiWindow& window, FloatingHeight height) {
  return height == FloatingHeight::FollowsContent && !window.StateStorage.GetBool(kResizedByHand);
}

// The height of what the window drew when it was last drawn, as the toolkit measures it for its
// size.
float drawn_height(const ImGuiWindow& window) {
  return ImFloor(ImMax(window.DC.CursorMaxPos.y, window.DC.IdealMaxPos.y) - window.DC.CursorStartPos.y);
}

// Whether the window drew content of another height when it was last drawn than the time before.
bool content_changed_height(const ImGuiWindow& window) {
  return window.StateStorage.GetFloat(kContentHeight, -1.0f) != drawn_height(window);
}

// The toolkit sizes a window before it places it, and asks this for every size it considers:
// the fit to its content first, the size it takes last. So the window is moved here, each time
// from where it stood when the frame began, and the last size asked for places it.
void size_and_place_inside(ImGuiSizeCallbackData* data) {
  KeptInside& kept = *static_cast<KeptInside*>(data->UserData);
  ImGuiWindow* window = ImGui::FindWindowByName(kept.name);
  const ImRect room = floating_room();
  const ImVec2 least = ImGui::GetStyle().WindowMinSize;
  if (window == nullptr || resized_by_hand(window)) {
    // A size the cashier drags stops at the room's far edges; the window stays where it is,
    // and keeps that size until it opens again.
    const ImVec2 left(room.Max.x - data->Pos.x, room.Max.y - data->Pos.y);
    data->DesiredSize = ImMin(data->DesiredSize, ImMax(least, left));
    if (window != nullptr) window->StateStorage.SetBool(kResizedByHand, true);
    return;
  }
  data->DesiredSize = ImMin(data->DesiredSize, ImMax(least, room.GetSize()));
  // While hidden, the window measures its content where it opens, as on its first opening; it
  // is placed in the frame it shows in.
  if (window->HiddenFramesCannotSkipItems > 0) {
    marks().measured_frame = ImGui::GetFrameCount();
    return;
  }
  if (!kept.standing) kept.standing = window->Pos;
  const ImVec2 last(room.Max.x - data->DesiredSize.x, room.Max.y - data->DesiredSize.y);
  window->Pos = ImFloor(ImClamp(*kept.standing, room.Min, ImMax(room.Min, last)));
}

}  // namespace

void keep_next_window_inside(const char* name, FloatingHeight height) {
  // A window that opens again would be sized from what it held when it closed (another
  // product, another size of the main window) in its first frame: it is hidden in that frame,
  // as the toolkit hides a new window, while its content is measured. The toolkit counts the
  // frame down before it looks, hence two. A size the cashier gave it by hand is forgotten.
  ImGuiWindow* window = ImGui::FindWindowByName(name);
  if (window != nullptr && window->LastFrameActive < ImGui::GetFrameCount() - 1) {
    window->HiddenFramesCannotSkipItems = std::max<ImS8>(window->HiddenFramesCannotSkipItems, 2);
    window->StateStorage.SetBool(kResizedByHand, false);
  }
  // A height that follows the content is fitted to it, as the toolkit fits a window that opens,
  // in the frames after the content changed height, and only then: while the toolkit fits a
  // window, the cashier cannot take hold of its edges.
  if (window != nullptr && follows_content(*window, height)) {
    if (content_changed_height(*window)) {
      window->AutoFitFramesY = std::max<ImS8>(window->AutoFitFramesY, 1);
      window->AutoFitOnlyGrows = false;
    }
    window->StateStorage.SetFloat(kContentHeight, drawn_height(*window));
  }
  FrameMarks& noted = marks();
  if (noted.kept_frame != ImGui::GetFrameCount()) {
    noted.kept_frame = ImGui::GetFrameCount();
    noted.kept.clear();
  }
  noted.kept.push_back({ImHashStr(name), height});
  kept_inside = KeptInside{name, std::nullopt};
  ImGui::SetNextWindowSizeConstraints(ImVec2(0.0f, 0.0f), ImVec2(FLT_MAX, FLT_MAX), size_and_place_inside,
                                      &kept_inside);
}

bool floating_windows_settle() {
  const FrameMarks& noted = marks();
  const int frame = ImGui::GetFrameCount();
  bool next = noted.measured_frame == frame;
  if (noted.measured_frame == frame - 1) {
    // The toolkit found what the pointer hovers when this frame began, before the window
    // measured in the last frame showed: a tooltip of what lies beneath the window would stand
    // over it. The next frame finds the hover again with the window there.
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows)
      if ((window->Flags & ImGuiWindowFlags_Tooltip) != 0) window->Hidden = true;
    next = true;
  }
  if (noted.kept_frame == frame) {
    for (const auto& [id, height] : noted.kept) {
      ImGuiWindow* window = ImGui::FindWindowByID(id);
      if (window != nullptr && window->Active && follows_content(*window, height) && content_changed_height(*window))
        next = true;
    }
  }
  return next;
}

float height_left_inside(const ImVec2& place) {
  // Sized by hand, the window's own height is what is left; otherwise the room below where it
  // opens, counted from the window's own top, so that it is the same wherever the window stands.
  if (ImGui::GetCurrentWindow()->StateStorage.GetBool(kResizedByHand)) return ImGui::GetContentRegionAvail().y;
  const float bottom = floating_room().Max.y - ImGui::GetStyle().WindowPadding.y;
  return std::max(0.0f, bottom - place.y - ImGui::GetCursorPosY());
}

bool printer_entries(std::span<const std::string> printers, std::string& chosen) {
  bool changed = false;
  for (std::size_t i = 0; i < printers.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    const bool marked = printers[i] == chosen;
    if (ImGui::Selectable(printers[i].c_str(), marked) && !marked) {
      chosen = printers[i];
      changed = true;
    }
    ImGui::PopID();
  }
  return changed;
}

bool text_field(const char* id, std::string& value, std::size_t max_chars, const FieldLook& look) {
  // Every plain field of a thread edits through this one buffer, which keeps its room between
  // frames: a frame that changes nothing allocates nothing for its fields.
  thread_local std::string buffer;
  buffer.assign(room_for(max_chars), '\0');
  value.copy(buffer.data(), std::min(value.size(), buffer.size() - 1));
  if (!field_over(id, buffer, max_chars, look)) return false;
  value.assign(buffer.c_str());
  return true;
}

bool secret_field(const char* id, Secret& value, std::size_t max_chars, const FieldLook& look) {
  // The field types into the secret's own buffer: no copy of a typed byte is made.
  const bool changed = field_over(id, value.edit_buffer(room_for(max_chars)), max_chars, look);
  value.edited();
  return changed;
}

bool left_with_enter() {
  if (!ImGui::IsItemDeactivated()) return false;
  return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
         ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
}

void scrub_idle_text_edit() {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  ImGuiInputTextState& state = g.InputTextState;
  if (state.ID == 0 || g.ActiveId == state.ID) return;
  wipe_vector(state.TextW);
  wipe_vector(state.TextA);
  wipe_vector(state.InitialTextA);
  wipe_bytes(&state.Stb.undostate, sizeof(state.Stb.undostate));
  state.CurLenA = 0;
  state.CurLenW = 0;
  // A state that no field owns is set up afresh, undo record included, when a field takes it.
  state.ID = 0;
}

}  // namespace brovik::app
