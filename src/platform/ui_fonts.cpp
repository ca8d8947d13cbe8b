#include "platform/ui_fonts.hpp"

#include <imgui.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <array>
#include <cassert>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/texts.hpp"

namespace brovik::platform {
namespace {

// DejaVu Sans is about 750 kB; anything far larger under that name is not the font.
constexpr long kMaxFontBytes = 16L << 20;

// Where Debian, Fedora and Arch put the font, under each folder of the XDG data path.
constexpr std::array<std::string_view, 3> kFontFolders = {"fonts/truetype/dejavu/", "fonts/dejavu/", "fonts/TTF/"};

std::string font_path(FontWeight weight) {
  const std::string_view file = weight == FontWeight::Bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
  // The XDG rule: the variable, when set, replaces the default list.
  const char* given = getenv("XDG_DATA_DIRS");
  std::string_view rest = given != nullptr && given[0] != '\0' ? given : "/usr/local/share:/usr/share";
  while (!rest.empty()) {
    const auto colon = rest.find(':');
    const std::string_view dir = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    if (dir.empty() || dir.front() != '/') continue;  // relative entries are ignored, as XDG says
    for (const auto folder : kFontFolders) {
      std::string path = std::string(dir) + "/" + std::string(folder) + std::string(file);
      struct stat st {};
      if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return path;
    }
  }
  return {};
}

struct FileCloser {
  void operator()(FILE* f) const { fclose(f); }
};

// The whole file in memory from Dear ImGui's allocator, which the atlas frees with the font.
void* read_font(const std::string& path, int& size) {
  std::unique_ptr<FILE, FileCloser> file(fopen(path.c_str(), "rbe"));
  if (!file || fseek(file.get(), 0, SEEK_END) != 0) return nullptr;
  const long length = ftell(file.get());
  if (length <= 0 || length > kMaxFontBytes || fseek(file.get(), 0, SEEK_SET) != 0) return nullptr;
  void* data = IM_ALLOC(static_cast<std::size_t>(length));
  if (fread(data, 1, static_cast<std::size_t>(length), file.get()) != static_cast<std::size_t>(length)) {
    IM_FREE(data);
    return nullptr;
  }
  size = static_cast<int>(length);
  return data;
}

// Cyrillic lacks the typographic signs the texts use; the ranges live as long as the program,
// as the atlas requires.
const ImWchar* glyph_ranges() {
  static const ImVector<ImWchar> ranges = [] {
    ImFontGlyphRangesBuilder builder;
    builder.AddRanges(ImFontAtlas().GetGlyphRangesCyrillic());
    builder.AddText("—–−…₽№«»·×÷→≤•ё");
    ImVector<ImWchar> built;
    builder.BuildRanges(&built);
    return built;
  }();
  return ranges.Data;
}

ImFont* add_font(ImFontAtlas& atlas, float pixels, FontWeight weight) {
  const std::string path = font_path(weight);
  if (path.empty()) return nullptr;
  int size = 0;
  void* data = read_font(path, size);
  if (data == nullptr) return nullptr;
  ImFontConfig config;
  config.FontDataOwnedByAtlas = true;
  // Text is drawn at whole pixels; the horizontal oversampling keeps small sizes legible.
  config.OversampleH = 2;
  config.OversampleV = 1;
  config.PixelSnapH = true;
  snprintf(config.Name, sizeof config.Name, "DejaVu Sans%s %.0fpx", weight == FontWeight::Bold ? " Bold" : "",
           static_cast<double>(pixels));
  return atlas.AddFontFromMemoryTTF(data, size, pixels, &config, glyph_ranges());
}

// The fonts go in this order, so that Body is the default and `ui_fonts` finds them again.
enum Slot { kBody, kHeading, kSmall, kBodyBold, kSlots };

}  // namespace

Result<UiFonts, std::string> add_ui_fonts(ImFontAtlas& atlas, float scale) {
  struct Want {
    float points;
    FontWeight weight;
  };
  static constexpr Want kWanted[kSlots] = {{text_size::body, FontWeight::Regular},
                                           {text_size::heading, FontWeight::Regular},
                                           {text_size::small, FontWeight::Regular},
                                           {text_size::body, FontWeight::Bold}};
  assert(atlas.Fonts.empty());
  for (const auto& want : kWanted) {
    if (add_font(atlas, want.points * scale, want.weight) == nullptr) {
      atlas.Clear();
      return fail(std::string(text::window_font_missing));
    }
  }
  return ui_fonts(atlas);
}

UiFonts ui_fonts(const ImFontAtlas& atlas) {
  if (atlas.Fonts.Size < kSlots) return {};
  return {atlas.Fonts[kBody], atlas.Fonts[kHeading], atlas.Fonts[kSmall], atlas.Fonts[kBodyBold]};
}

Result<std::unique_ptr<ImFontAtlas>, std::string> build_font_atlas(float scale, const AddFonts& more) {
  auto atlas = std::make_unique<ImFontAtlas>();
  if (auto fonts = add_ui_fonts(*atlas, scale); !fonts) return fail(std::move(fonts).error());
  if (more) more(*atlas);
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  atlas->GetTexDataAsRGBA32(&pixels, &width, &height);
  return atlas;
}

ImFont* add_ui_font(ImFontAtlas& atlas, float size, FontWeight weight) {
  // The atlas's scale is the one its Body font was made for.
  const float scale = atlas.ConfigData.empty() ? 1.0f : atlas.ConfigData[kBody].SizePixels / text_size::body;
  return add_font(atlas, size * scale, weight);
}

}  // namespace brovik::platform
