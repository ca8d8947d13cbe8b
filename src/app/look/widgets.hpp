#pragma once
// The few looks several screens share on top of the toolkit's own widgets: the accent button of
// a screen's primary action, framed areas (the sign-in card, the settings cards, notes), text at
// the sizes the screens ask for, wrapped, centred or ending with an ellipsis within its room, a
// spinner, floating windows kept inside the main window, the printer list, and one-line fields
// that count their limit in characters, a secret one among them.
#include <imgui.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/look/theme.hpp"
#include "base/secret.hpp"

namespace brovik::app {

// How a piece of text looks: its size in points, its weight and colour, and what becomes of a
// line longer than the available width.
struct TextLook {
  float size = 14.0f;
  bool bold = false;
  ImU32 colour = colour::text.u32();
  bool wrap = false;      // break lines at the available width too
  bool ellipsis = false;  // one line, ending with "…" where the available width ends
};

// The looks the screens share beside the body text's.
namespace look {
inline constexpr TextLook kPlain{};
inline constexpr TextLook kBold{.bold = true};
inline constexpr TextLook kHeading{.size = 24.0f};
inline constexpr TextLook kSmall{.size = 12.0f};
inline constexpr TextLook kSmallWrapped{.size = 12.0f, .wrap = true};
inline constexpr TextLook kWeakSmall{.size = 12.0f, .colour = colour::weak_text.u32()};
inline constexpr TextLook kWeakSmallWrapped{.size = 12.0f, .colour = colour::weak_text.u32(), .wrap = true};
}  // namespace look

// The faces the screens draw beside the window's Body, Heading, Small and bold Body: the
// window's `screen_fonts`, rasterised with its own while it is made.
void add_screen_fonts(ImFontAtlas& atlas);

// The atlas's face nearest to the look's size and weight (for the toolkit's own widgets).
ImFont* face(const TextLook& look);

// Text at any size: the screens ask for sizes (34, 25, 22, 19, 17, 13 points) beside the
// theme's three. Lines break at "\n", and at the available width when the look says so.
void text(std::string_view text, const TextLook& look);
// Text with each of its lines centred in the available width, broken at that width.
void centred_text(std::string_view text, const TextLook& look);
// The same at a place of the window, without taking room in its layout.
void draw_text(ImVec2 at, std::string_view text, const TextLook& look);
ImVec2 text_size(std::string_view text, const TextLook& look);

// Empty space of `points` below the last item, with no item spacing of its own.
void space(float points);

// The primary action of a screen: bold white text on the brand blue, at least `min_size`
// (a longer text makes it wider). Disabled inside a disabled scope like any button.
bool styled_button(const char* label, ImVec2 min_size = ImVec2(120.0f, 42.0f));

// A framed area: fill, border, inner margin and corner radius; it takes the size of what is
// drawn inside it, or `width` (outer, border included) when that is given.
struct FrameLook {
  ImU32 fill = colour::white.u32();
  ImU32 border = 0;  // none when transparent
  float border_width = 0.0f;
  float margin = 0.0f;
  float rounding = 0.0f;
  float width = 0.0f;
};

// While it lives, the current window's content ends at `right` (a screen position): full-width
// widgets, wrapped text and lines ending with an ellipsis stop there.
class ContentEnd {
 public:
  explicit ContentEnd(float right);
  ~ContentEnd();
  ContentEnd(const ContentEnd&) = delete;
  ContentEnd& operator=(const ContentEnd&) = delete;

 private:
  float saved_work_max_ = 0.0f;
  float saved_content_max_ = 0.0f;
};

// The frame of the settings cards and the sign-in card.
FrameLook card_frame();
// The light-blue note of status texts and step cards.
FrameLook note_frame();

// Open while it lives; drawn behind its contents when it ends.
class Frame {
 public:
  explicit Frame(const FrameLook& look);
  ~Frame();
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

 private:
  FrameLook look_;
  // One kept per nesting depth, so that a frame drawn again allocates no channels.
  ImDrawListSplitter* splitter_ = nullptr;
  ImVec2 outer_min_;
  std::optional<ContentEnd> inner_end_;
};

// A small turning arc on one text line: something is being waited for. Its stroke has to stand
// out from the fill it is drawn on: the accent does on the window's light panels; on the header,
// which the accent fills, the header's own text colour does.
void spinner(ImU32 stroke = colour::accent.u32());
// Whether a spinner was drawn in the current frame: the window then draws again soon, so that
// it turns.
bool spinner_drawn();

// The room a floating window keeps from the edges of the main window's areas: it opens that far
// into the central area, and stands at least that far inside the main window's edges.
inline constexpr float kFloatingInset = 16.0f;

// How a floating window's height is set: as it opened (by the size given for it with
// `ImGuiCond_Appearing`, a height of 0 fitting its content then), or following its content, fitted
// to it again in the frame after it changed height, as a window whose content changes while it is
// open needs (a photo that arrives, a status a step leaves), until the cashier resizes it by hand.
enum class FloatingHeight { AsOpened, FollowsContent };

// Keeps the floating window begun next, `name` as given to `ImGui::Begin`, inside the main
// window, `kFloatingInset` from its edges: a window that would run past them (moved there, opened
// there, or left there by a main window made smaller) is moved back in whole, with the size its
// content needs; it is made smaller only where the main window is smaller than that size, and
// then its content wraps, ends with "…" or scrolls. A size the cashier drags stops at the edges,
// and holds until the window opens again. The window is hidden in the frame it opens again in,
// while its content is measured.
void keep_next_window_inside(const char* name, FloatingHeight height = FloatingHeight::AsOpened);
// Called once a frame, after its windows are drawn: whether the floating windows need the next
// frame at once to show whole. So they do after a frame in which one was hidden while its content
// was measured (it shows in the next); one in which a window measured in the frame before first
// showed (the toolkit found the pointer's hover before the window was there: the tooltips of what
// lies beneath it are left out of this frame, and the next finds the hover again); and one in which
// a window whose height follows its content drew content of another height (the toolkit measures
// content for the next frame's size).
bool floating_windows_settle();
// In a window kept inside that opens at `place`: the height left from the cursor to where its
// contents must end where it opens, which moving the window does not change; once the cashier has
// resized the window by hand, what its own height leaves.
float height_left_inside(const ImVec2& place);

// The entries of the label printer drop-down: one selectable line per name in list order, the
// chosen one marked. True when a different entry was clicked; `chosen` is then a copy of it.
bool printer_entries(std::span<const std::string> printers, std::string& chosen);

// A one-line field taking at most `max_chars` characters (code points), typed or pasted.
struct FieldLook {
  const char* hint = "";
  float width = -1.0f;  // ImGui's convention: negative fills the available width
  float height = 39.0f;
  ImVec2 padding = ImVec2(12.0f, 10.0f);
  bool masked = false;
};

bool text_field(const char* id, std::string& value, std::size_t max_chars, const FieldLook& look);
// The same for a password or code: the text never leaves wiping storage.
bool secret_field(const char* id, Secret& value, std::size_t max_chars, const FieldLook& look);

// Whether the field drawn last gave up the keyboard in this frame because Enter was pressed.
bool left_with_enter();

// The toolkit keeps the text of the field being edited in its own buffers (and its undo
// record); once no field is being edited, they are zeroed, so a typed password or code does not
// stay behind in the toolkit's memory. Called at the end of every frame.
void scrub_idle_text_edit();

}  // namespace brovik::app
