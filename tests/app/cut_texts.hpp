#pragma once
// The texts a headless frame drew past their clip rectangle: cut off where the cashier cannot
// tell that anything is missing.
//
// Every text the toolkit draws, its own widgets' and the screens', goes through
// `ImDrawList::AddText` with the whole text it was given. The app's test program is linked with
// that function wrapped (`-Wl,--wrap`, tests/CMakeLists.txt), so a watch sees each call: the
// whole text, its place, face, size and wrap width, and the clip rectangle it is drawn into (the
// draw list's, narrowed by a clip of the call's own). It measures the whole text and compares it
// with that rectangle, which the draw lists themselves cannot tell: the toolkit leaves out every
// glyph wholly past the clip and only the one across it is cut by the scissor, so a text cut just
// between two glyphs leaves no trace of its missing end there. A text that ends with an ellipsis
// ("RenderTextEllipsis") is drawn shortened to what fits, with the ellipsis apart: it is inside.
//
// A text counts as cut when it reaches more than a pixel past an edge of its clip rectangle,
// unless that edge is where a window the cashier scrolls on that axis ends its view: the rows of
// a list that go on below its view are there for the scroll bar, a row's own lines cut off by the
// row are not.
//
// Skipped, neither counted nor measured: an empty text, one in a transparent colour, one wholly
// above or below its clip rectangle (the toolkit draws none of them), and the value of the text
// field drawn last, which scrolls inside the field as the cashier types: the text the field draws
// itself in the body colour with a face named, clipped to the field's box and starting within the
// box's height and before its right edge (before its left edge too, once scrolled). Everything
// else is measured: the field's hint (drawn in the weak colour), its label, a drag value (drawn
// with no face named; a drag turned into a field by Ctrl+click is a field), and a text drawn
// after the field while the field is still the last item, such as a label beside it or the
// screens' own text, which draws before it takes its room.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace brovik::app {

struct CutText {
  std::string window;  // the toolkit window that drew it
  std::string text;
  float past = 0.0f;  // how far, in pixels, it reaches past the clip rectangle
};

// The cut texts one a line, for a test's message.
std::string listed(const std::vector<CutText>& cut);

// Watches the texts drawn while it lives (window thread only; one at a time).
class CutTextWatch {
 public:
  CutTextWatch();
  ~CutTextWatch();
  CutTextWatch(const CutTextWatch&) = delete;
  CutTextWatch& operator=(const CutTextWatch&) = delete;

  // The texts cut since the watch began, and how many texts it saw drawn in all.
  const std::vector<CutText>& cut() const { return cut_; }
  std::size_t seen() const { return seen_; }

  void note(CutText cut) { cut_.push_back(std::move(cut)); }
  void count() { ++seen_; }

 private:
  std::vector<CutText> cut_;
  std::size_t seen_ = 0;
};

}  // namespace brovik::app
