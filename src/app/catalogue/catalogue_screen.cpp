// The section "Товары": where the catalogue stands, the search bar, the product list and the
// product card side by side. The list's rows come from the kept `CatalogView` and only the rows
// in view are drawn, each at its offset; the status block's texts from `CatalogStatusCache`.
// The screen writes only its own fields (the search text, the collapsed models); a click on a
// product is recorded while the list is drawn and handed to the actions after it, because the
// actions change what the list shows.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <optional>
#include <string>

#include "app/cart/cart.hpp"
#include "app/catalogue/catalogue.hpp"
#include "app/catalogue/list.hpp"
#include "app/catalogue/status.hpp"
#include "app/catalogue/texts.hpp"
#include "app/core/app_state.hpp"
#include "app/core/texts.hpp"
#include "app/labels/labels.hpp"
#include "app/look/filled_line.hpp"
#include "app/look/money.hpp"
#include "app/look/texts.hpp"
#include "app/look/widgets.hpp"
#include "app/photos/photos.hpp"
#include "app/product_card/product_card.hpp"
#include "model/text_helpers.hpp"
#include "platform/window.hpp"

namespace brovik::app {
namespace {

constexpr Colour kErrorFill{255, 240, 240};
constexpr Colour kModelFill{232, 248, 255};
constexpr Colour kSelectedFill{236, 248, 254};
// Each includes the item spacing below it; the row frames are drawn to fit.
constexpr RowHeights kRowHeights{.header = 50.0, .product = 118.0};
constexpr float kPhotoSide = 88.0f;
constexpr float kIconSide = 30.0f;
// The article's and the barcode's lines of a product row.
constexpr TextLook kRowLine{.size = 12.0f, .colour = colour::weak_text.u32(), .ellipsis = true};
constexpr std::size_t kQueryLimit = 256;

// What was clicked in the list, acted on once the list has been drawn.
struct ListClicks {
  std::optional<std::uint32_t> photo;
  std::optional<std::uint32_t> name;
  std::optional<std::uint32_t> cart;
  std::optional<std::uint32_t> label;
};

TextLook status_look(CatalogStatus::Style style) {
  switch (style) {
    case CatalogStatus::Style::Plain: return {.wrap = true};
    case CatalogStatus::Style::Small: return {.size = 12.0f, .wrap = true};
    case CatalogStatus::Style::Bold: return {.bold = true, .wrap = true};
    case CatalogStatus::Style::ErrorBold: return {.bold = true, .colour = colour::error_text.u32(), .wrap = true};
  }
  return {};
}

void status_box(const CatalogStatus& status) {
  Frame frame({.fill = (status.look == CatalogStatus::Look::Failed ? kErrorFill : kModelFill).u32(),
               .margin = 12.0f,
               .rounding = 10.0f,
               .width = ImGui::GetContentRegionAvail().x});
  for (std::size_t i = 0; i < status.lines.size(); ++i) {
    if (i == 0 && status.look == CatalogStatus::Look::Importing) {
      spinner();
      ImGui::SameLine();
    }
    text(status.lines[i].text, status_look(status.lines[i].style));
    // The bar goes under the stage line.
    if (i == 1 && status.progress) ImGui::ProgressBar(*status.progress, ImVec2(-1.0f, 6.0f), "");
  }
}

// The cart outline of line segments with two wheels, in `ink`.
void paint_cart(ImDrawList* draw, ImVec2 at, ImU32 ink) {
  const auto p = [&](float x, float y) { return ImVec2(at.x + x, at.y + y); };
  draw->AddLine(p(6, 8), p(9, 8), ink, 1.5f);
  draw->AddLine(p(9, 8), p(12, 19), ink, 1.5f);
  draw->AddLine(p(12, 19), p(22, 19), ink, 1.5f);
  draw->AddLine(p(22, 19), p(24, 11), ink, 1.5f);
  draw->AddLine(p(24, 11), p(10, 11), ink, 1.5f);
  draw->AddCircle(p(13, 23), 1.6f, ink, 8, 1.5f);
  draw->AddCircle(p(21, 23), 1.6f, ink, 8, 1.5f);
}

// The printer outline: the paper in, the body, the printed sheet out, in `ink`.
void paint_printer(ImDrawList* draw, ImVec2 at, ImU32 ink) {
  const auto p = [&](float x, float y) { return ImVec2(at.x + x, at.y + y); };
  draw->AddRect(p(11, 7), p(23, 13), ink, 0.0f, 0, 1.5f);
  draw->AddRect(p(7, 13), p(27, 22), ink, 2.0f, 0, 1.5f);
  draw->AddRect(p(11, 19), p(23, 27), ink, 0.0f, 0, 1.5f);
}

// An icon button with its hover text; `paint` draws the icon over the button.
template <class Paint>
bool icon_button(const char* id, std::string_view hover, Paint&& paint) {
  const bool clicked = ImGui::Button(id, ImVec2(kIconSide, kIconSide));
  const bool hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled);
  paint(ImGui::GetWindowDrawList(), ImGui::GetItemRectMin(), (hovered ? colour::text : colour::weak_text).u32());
  if (hovered) ImGui::SetTooltip("%.*s", static_cast<int>(hover.size()), hover.data());
  return clicked;
}

void photo_cell(const RetailApp& app, const Product& product, std::uint32_t index, ListClicks& clicks) {
  const PhotoEntry* entry = find_photo(photos_of(app), product.id);
  const auto* loaded = std::get_if<photo_entry::Loaded>(entry);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  if (ImGui::InvisibleButton("##photo", ImVec2(kPhotoSide, kPhotoSide))) clicks.photo = index;
  ImDrawList* draw = ImGui::GetWindowDrawList();
  if (loaded != nullptr && loaded->texture && loaded->width > 0 && loaded->height > 0) {
    const auto fitted = [&](float side) {
      const PhotoSize size = fit_photo(loaded->width, loaded->height, side, PhotoFit::Enlarge);
      return ImVec2(size.width, size.height);
    };
    const ImVec2 size = fitted(kPhotoSide);
    const ImVec2 min(at.x + (kPhotoSide - size.x) / 2, at.y + (kPhotoSide - size.y) / 2);
    draw->AddImage(loaded->texture->id(), min, ImVec2(min.x + size.x, min.y + size.y));
    if (ImGui::IsItemHovered()) {
      ImGui::BeginTooltip();
      ImGui::Image(loaded->texture->id(), fitted(360.0f));
      ImGui::EndTooltip();
    }
    return;
  }
  draw->AddRectFilled(at, ImVec2(at.x + kPhotoSide, at.y + kPhotoSide), colour::panel_fill.u32(), 6.0f);
  const bool pending = entry != nullptr && std::holds_alternative<photo_entry::Pending>(*entry);
  const std::string_view label = pending ? text::photo_pending : text::photo_placeholder;
  const ImVec2 size = text_size(label, look::kWeakSmall);
  draw_text(ImVec2(at.x + (kPhotoSide - size.x) / 2, at.y + (kPhotoSide - size.y) / 2), label, look::kWeakSmall);
}

void product_row(const RetailApp& app, const Product& product, std::uint32_t index, ListClicks& clicks) {
  const bool selected = card_of(app).product && card_of(app).product->id == product.id;
  Frame frame({.fill = (selected ? kSelectedFill : colour::white).u32(),
               .border = (selected ? colour::accent : colour::widget_border).u32(),
               .border_width = 1.0f,
               .margin = 10.0f,
               .rounding = 8.0f,
               .width = ImGui::GetContentRegionAvail().x});
  // Each column is placed from the row's corner and the row's content is the photo's height
  // whatever the texts' length, so that every product row keeps the height the offsets count on:
  // it holds one line of the name above the three lines under it, so each line ends with an
  // ellipsis where the column does (the card shows the product whole).
  const float width = ImGui::GetContentRegionAvail().x;
  const float column = std::max(width - 224.0f, 150.0f);
  const ImVec2 corner = ImGui::GetCursorScreenPos();
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const ImVec2 content_max = window->DC.CursorMaxPos;
  photo_cell(app, product, index, clicks);

  const ImVec2 texts(corner.x + kPhotoSide + 10.0f, corner.y);
  ImGui::SetCursorScreenPos(texts);
  {
    const ContentEnd lines_end(texts.x + column);
    ImGui::PushClipRect(texts, ImVec2(texts.x + column, texts.y + kPhotoSide), true);
    ImGui::BeginGroup();
    text(product.name, {.size = 16.0f, .bold = true, .ellipsis = true});
    if (ImGui::IsItemClicked()) clicks.name = index;
    text(filled_line(text::article_line, product.article), kRowLine);
    text(filled_line(text::barcode_line, product.barcodes.empty() ? text::no_value : product.barcodes.front()),
         kRowLine);
    TextLine& sizes = TextLine::start();
    text((sizes << product.details.size << "  " << product.details.color).view(), {.size = 13.0f, .ellipsis = true});
    ImGui::EndGroup();
    ImGui::PopClipRect();
  }

  ImGui::SetCursorScreenPos(ImVec2(texts.x + column + 10.0f, corner.y));
  ImGui::BeginGroup();
  text(price_text(product.reference_price_minor), {.size = 18.0f, .bold = true});
  space(12.0f);
  if (icon_button("##label", text::print_label, paint_printer)) clicks.label = index;
  ImGui::SameLine();
  ImGui::BeginDisabled(!app.selected_store);
  if (icon_button("##cart", text::to_cart, paint_cart)) clicks.cart = index;
  ImGui::EndDisabled();
  ImGui::EndGroup();

  window->DC.CursorMaxPos = ImMax(content_max, ImVec2(corner.x + width, corner.y + kPhotoSide));
  ImGui::SetCursorScreenPos(corner);
  ImGui::Dummy(ImVec2(width, kPhotoSide));
}

std::string_view variants_pattern(std::uint32_t count) {
  switch (russian_count_form(count)) {
    case CountForm::One: return text::model_variants_one;
    case CountForm::Few: return text::model_variants_few;
    case CountForm::Many: break;
  }
  return text::model_variants;
}

void header_row(RetailApp& app, const Product& first, std::uint32_t count) {
  Frame frame({.fill = kModelFill.u32(), .margin = 8.0f, .rounding = 6.0f, .width = ImGui::GetContentRegionAvail().x});
  const float name_width = std::max(ImGui::GetContentRegionAvail().x - 160.0f, 100.0f);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float line = ImGui::GetTextLineHeight();
  ImGui::Dummy(ImVec2(name_width, std::max(24.0f, line)));
  ImFont* bold = face(look::kBold);
  ImGui::PushFont(bold);
  ImGui::RenderTextEllipsis(ImGui::GetWindowDrawList(), at, ImVec2(at.x + name_width, at.y + 24.0f), at.x + name_width,
                            at.x + name_width, first.name.data(), first.name.data() + first.name.size(), nullptr);
  ImGui::PopFont();
  ImGui::SameLine();
  text(filled_line(variants_pattern(count), count), look::kSmall);
  ImGui::SameLine();

  const GroupKey key = group_key(first);
  const bool collapsed = catalogue_of(app).collapsed_groups.contains(key);
  ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
  TextLine& label = TextLine::start();
  const bool clicked = ImGui::Button((label << (collapsed ? text::expand_mark : text::collapse_mark) << "##model").c_str());
  ImGui::PopStyleColor();
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", (collapsed ? text::expand_sizes : text::collapse_sizes).data());
  // The one change the list makes while drawing: the rows follow in the next frame.
  if (clicked) {
    if (collapsed)
      catalogue_of(app).collapsed_groups.erase(key);
    else
      catalogue_of(app).collapsed_groups.insert(key);
  }
}

void show_search_bar(RetailApp& app) {
  const float width = std::max(ImGui::GetContentRegionAvail().x - 180.0f, 220.0f);
  text_field("##catalog-search", catalogue_of(app).picker_query, kQueryLimit,
             {.hint = text::catalogue_search_hint.data(), .width = width});
  ImGui::SameLine();
  ImGui::BeginDisabled(!app.selected_store || main_busy(app));
  const bool refresh = styled_button(text::refresh_from_brovik.data(), ImVec2(120.0f, 39.0f));
  ImGui::EndDisabled();
  if (refresh) request_catalog_refresh(app);
}

}  // namespace

void show_catalogue_status(RetailApp& app) {
  CatalogueState& catalogue = catalogue_of(app);
  // The session's first catalogue is still being indexed: the list says it is loading.
  if (catalogue.build && catalogue.catalog->version() == Catalog::empty()->version()) return;
  CatalogStatusInput input;
  input.products = catalogue.catalog->size();
  input.store_selected = app.selected_store.has_value();
  if (const auto& p = catalogue.import_progress)
    input.progress = CatalogStatusInput::Progress{static_cast<std::uint8_t>(p->stage), p->received, p->page, p->total};
  if (catalogue.import_error) input.error = *catalogue.import_error;
  if (catalogue.updated) input.updated = *catalogue.updated;
  if (catalogue.import_started) input.elapsed_seconds = elapsed_seconds(*catalogue.import_started, app.clock.monotonic());
  const CatalogStatus& status = catalogue.status_block.update(input);
  if (status.look != CatalogStatus::Look::Line) return status_box(status);
  for (std::size_t i = 0; i < status.lines.size(); ++i) {
    if (i > 0) ImGui::SameLine();
    text(status.lines[i].text, look::kSmall);
  }
}

namespace {

void product_list(RetailApp& app, float width) {
  CatalogueState& catalogue = catalogue_of(app);
  CatalogView& list = catalogue.list;
  list.update(catalogue.catalog, catalogue.picker_query, catalogue_kept_of(app).group_catalog, catalogue.collapsed_groups, kRowHeights);

  text(filled_line(text::catalogue_match_count, list.match_count()), {.colour = colour::weak_text.u32()});
  ImGui::SameLine();
  bool grouped = catalogue_kept_of(app).group_catalog;
  const bool switched = ImGui::Checkbox(text::group_by_model.data(), &grouped);

  const bool empty = catalogue.catalog->size() == 0;
  const float below = empty ? ImGui::GetTextLineHeightWithSpacing() : 0.0f;
  ListClicks clicks;
  catalogue.drawn.clear();
  if (ImGui::BeginChild("catalog-product-list", ImVec2(width, std::max(1.0f, ImGui::GetContentRegionAvail().y - below)))) {
    const float top = ImGui::GetScrollY();
    const VisibleRows shown = list.visible(top, top + ImGui::GetWindowHeight());
    const std::span<const CatalogRow> rows = list.rows();
    for (std::size_t r = shown.first; r < shown.end; ++r) {
      ImGui::SetCursorPosY(static_cast<float>(list.row_top(r)));
      const CatalogRow row = rows[r];
      ImGui::PushID(static_cast<int>(row.product));
      if (row.header()) {
        header_row(app, list.product(row), row.count);
      } else {
        product_row(app, list.product(row), row.product, clicks);
        catalogue.drawn.push_back(row.product);
      }
      ImGui::PopID();
    }
    // The scroll range is the whole list's, drawn or not.
    ImGui::SetCursorPosY(static_cast<float>(list.content_height()));
    ImGui::Dummy(ImVec2(1.0f, 0.0f));
  }
  ImGui::EndChild();
  if (empty) text(catalogue.import_progress || catalogue.build ? text::catalogue_loading : text::catalogue_not_loaded, {});

  // The actions change the card, the photos and the cart the rows above were drawn from.
  const std::shared_ptr<const Catalog> shown_catalog = catalogue.catalog;
  const auto product = [&](std::uint32_t index) -> const Product& { return shown_catalog->products()[index]; };
  for (const std::uint32_t index : catalogue.drawn) request_product_photo(app, product(index));
  if (clicks.photo) open_photo_window(app, product(*clicks.photo));
  if (clicks.name) select_product(app, product(*clicks.name));
  if (clicks.cart) {
    select_product(app, product(*clicks.cart));
    add_product_to_cart(app, product(*clicks.cart));
  }
  if (clicks.label) print_product_label(app, product(*clicks.label));
  if (switched) set_group_catalog(app, grouped);
}

}  // namespace

void show_product_list(RetailApp& app) { product_list(app, ImGui::GetContentRegionAvail().x); }

void show_product_picker(RetailApp& app) {
  text_field("##picker-search", catalogue_of(app).picker_query, kQueryLimit,
             {.hint = text::picker_search_hint.data(), .width = -1.0f});
  show_product_list(app);
}

void show_catalogue_screen(RetailApp& app) {
  text(text::section_products, look::kHeading);
  space(6.0f);
  show_catalogue_status(app);
  show_search_bar(app);
  space(10.0f);
  const ImVec2 room = ImGui::GetContentRegionAvail();
  const float card_width = std::clamp(0.34f * room.x, 285.0f, 370.0f);
  const float list_width = std::max(room.x - card_width - 16.0f, 280.0f);
  ImGui::BeginGroup();
  product_list(app, list_width);
  ImGui::EndGroup();
  ImGui::SameLine(0.0f, 16.0f);
  ImGui::BeginGroup();
  space(8.0f);
  show_product_card_column(app, ImVec2(card_width, std::max(1.0f, room.y - 8.0f)));
  ImGui::EndGroup();
}

}  // namespace brovik::app
