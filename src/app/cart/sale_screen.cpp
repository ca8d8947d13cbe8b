// The section "Продажа": the scan field, the cart's lines with their quantity buttons, the empty
// state and the window of products to add. The lines are drawn in a virtual list: every card
// has the same height, so only the cards in view are laid out, and only their products' photos
// are asked for. The line buttons are recorded while the list is drawn and saved together once
// it is drawn.
#include <imgui.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "app/cart/cart.hpp"
#include "app/cart/texts.hpp"
#include "app/catalogue/catalogue.hpp"
#include "app/core/app_state.hpp"
#include "app/core/texts.hpp"
#include "app/look/money.hpp"
#include "app/look/text_line.hpp"
#include "app/look/widgets.hpp"
#include "app/photos/photos.hpp"
#include "platform/window.hpp"

namespace brovik::app {
namespace {

constexpr float kThumbnail = 96.0f;
constexpr float kPreview = 360.0f;
constexpr float kCardMargin = 12.0f;
constexpr float kCardBorder = 1.0f;
constexpr float kCardGap = 6.0f;
constexpr float kMinScanWidth = 180.0f;
// A line card's name and the details under it: one line each.
constexpr TextLook kLineName{.bold = true, .ellipsis = true};
constexpr TextLook kLineDetails{.size = 12.0f, .ellipsis = true};

// What the cashier did in the list, applied after it is drawn.
struct LineClicks {
  std::vector<LineEditAt> edits;  // empty, and so never allocated, in a frame without a click
  std::optional<Product> photo;
};

// The height of a line card's contents: the thumbnail, or the details beside it when taller.
// Every card has it, so that the list knows each card's place without laying it out.
float line_body_height() {
  const float spacing = ImGui::GetStyle().ItemSpacing.y;
  const float name = text_size("Ag", kLineName).y;
  const float details = name + text_size("Ag", kLineDetails).y + text_size("Ag", look::kPlain).y +
                        std::max(ImGui::GetFrameHeight(), name) + 3.0f * spacing;
  return std::max(kThumbnail, details);
}

float card_height(float body) { return body + 2.0f * (kCardMargin + kCardBorder); }

ImVec2 fitted(const photo_entry::Loaded& photo, float box) {
  const PhotoSize size = fit_photo(photo.width, photo.height, box, PhotoFit::Enlarge);
  return ImVec2(size.width, size.height);
}

void show_thumbnail(const photo_entry::Loaded& photo, const Product& product, LineClicks& clicks) {
  if (ImGui::ImageButton(photo.texture->id(), fitted(photo, kThumbnail), ImVec2(0, 0), ImVec2(1, 1), 0))
    clicks.photo = product;
  if (ImGui::IsItemHovered()) {
    ImGui::BeginTooltip();
    ImGui::Image(photo.texture->id(), fitted(photo, kPreview));
    ImGui::EndTooltip();
  }
  ImGui::SameLine();
}

// The buttons of the line's quantity and the line's total after them; where the card is too
// narrow for the total there, it stands at the end of the price line above, which has room:
// an amount is never cut.
void show_sale_line_quantity(const CartLine& line, std::size_t index, float price_line_top, float right,
                             LineClicks& clicks) {
  if (ImGui::Button(text::line_fewer.data())) clicks.edits.push_back({index, LineEdit::Fewer});
  ImGui::SameLine();
  ImGui::AlignTextToFramePadding();
  ImGui::Text("%u", static_cast<unsigned>(line.quantity));
  ImGui::SameLine();
  ImGui::BeginDisabled(line.quantity >= kMaxLineQuantity);
  if (ImGui::Button(text::line_more.data())) clicks.edits.push_back({index, LineEdit::More});
  ImGui::EndDisabled();
  ImGui::SameLine();
  if (ImGui::Button(text::line_remove.data())) clicks.edits.push_back({index, LineEdit::Remove});
  if (const auto total = line_total(line)) {
    RublesText rubles;
    const std::string_view amount = rubles_text(rubles, *total);
    const float width = text_size(amount, look::kBold).x;
    if (ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x + width > right) {
      draw_text(ImVec2(right - width, price_line_top), amount, look::kBold);
      return;
    }
    ImGui::SameLine();
    // On the buttons' text line.
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + ImGui::GetStyle().FramePadding.y);
    text(amount, look::kBold);
  }
}

// The card's height holds one line of each text: a longer one ends with an ellipsis where the
// card's inner edge, `right`, is.
void show_sale_line_details(const CartLine& line, std::size_t index, float right, LineClicks& clicks) {
  const Product& product = line.product;
  const ContentEnd details_end(right);
  ImGui::BeginGroup();
  text(product.name, kLineName);
  const std::string_view separator = text::line_details_separator;
  text((TextLine::start() << product.article << separator << product.details.size << separator
                          << product.details.color)
           .view(),
       kLineDetails);
  TextLine& price = TextLine::start() << text::line_price_prefix;
  if (product.reference_price_minor) {
    RublesText rubles;
    price << rubles_text(rubles, *product.reference_price_minor);
  } else {
    price << text::line_price_missing;
  }
  text(price.view(), look::kPlain);
  show_sale_line_quantity(line, index, ImGui::GetItemRectMin().y, right, clicks);
  ImGui::EndGroup();
}

void show_sale_line(const RetailApp& app, std::size_t index, float body, LineClicks& clicks) {
  const CartLine& line = cart_of(app).lines[index];
  ImGui::PushID(static_cast<int>(index));
  const ImVec2 top = ImGui::GetCursorScreenPos();
  const ImVec2 bottom(top.x + ImGui::GetContentRegionAvail().x, top.y + card_height(body));
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->AddRectFilled(top, bottom, ImGui::GetColorU32(colour::white.u32()), 8.0f);
  draw->AddRect(top, bottom, ImGui::GetColorU32(colour::widget_border.u32()), 8.0f, 0, kCardBorder);
  const float inset = kCardMargin + kCardBorder;
  ImGui::SetCursorScreenPos(ImVec2(top.x + inset, top.y + inset));
  // The body's height without taking any width: a line without a photo starts at the edge.
  ImGui::Dummy(ImVec2(0.0f, body));
  ImGui::SameLine(0.0f, 0.0f);
  if (const auto* photo = std::get_if<photo_entry::Loaded>(find_photo(photos_of(app), line.product.id)))
    show_thumbnail(*photo, line.product, clicks);
  show_sale_line_details(line, index, bottom.x - inset, clicks);
  ImGui::SetCursorScreenPos(top);
  ImGui::Dummy(ImVec2(bottom.x - top.x, bottom.y - top.y));
  space(kCardGap);
  ImGui::PopID();
}

// The lines in view; returns the range drawn.
std::pair<std::size_t, std::size_t> show_sale_lines(const RetailApp& app, LineClicks& clicks) {
  const float body = line_body_height();
  const float stride = card_height(body) + ImGui::GetStyle().ItemSpacing.y + kCardGap;
  const auto& lines = cart_of(app).lines;
  std::size_t first = lines.size();
  std::size_t last = 0;
  ImGuiListClipper clipper;
  clipper.Begin(static_cast<int>(lines.size()), stride);
  while (clipper.Step()) {
    for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
      const auto index = static_cast<std::size_t>(i);
      show_sale_line(app, index, body, clicks);
      first = std::min(first, index);
      last = std::max(last, index + 1);
    }
  }
  return {first, std::max(first, last)};
}

// A square button with a plus painted on it, as high as the scan field.
bool plus_button(float side) {
  const bool clicked = ImGui::Button("##add-products", ImVec2(side, side));
  const ImVec2 corner = ImGui::GetItemRectMin();
  const float x = corner.x + side / 2.0f;
  const float y = corner.y + side / 2.0f;
  const float reach = 0.16f * side;
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const ImU32 stroke = ImGui::GetColorU32(colour::text.u32());
  draw->AddLine(ImVec2(x - reach, y), ImVec2(x + reach, y), stroke, 1.5f);
  draw->AddLine(ImVec2(x, y - reach), ImVec2(x, y + reach), stroke, 1.5f);
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", text::add_from_catalogue.data());
  return clicked;
}

void show_sale_scan_row(RetailApp& app) {
  const FieldLook look{.hint = text::scan_hint.data()};
  const float room = ImGui::GetContentRegionAvail().x - look.height - ImGui::GetStyle().ItemSpacing.x;
  FieldLook field = look;
  field.width = std::max(kMinScanWidth, room);
  CartState& cart = cart_of(app);
  // A code being corrected no longer stands for the failure said of it.
  if (text_field("##scan", cart_of(app).scan_input, 512, field)) cart.scan_failure.clear();
  if (left_with_enter()) {
    scan_barcode(app);
    // The next scan lands in the field without a click.
    ImGui::SetKeyboardFocusHere(-1);
  }
  ImGui::SameLine();
  if (plus_button(look.height)) {
    cart.add_products_open = true;
    clear_picker_query(app);
  }
  // Said where the cashier looks while scanning, not only in the status bar.
  if (!cart.scan_failure.empty()) text(cart.scan_failure, {.colour = colour::error_text.u32(), .wrap = true});
}

void show_sale_empty_state() {
  centred_text(text::sale_empty, {.size = 20.0f, .colour = colour::weak_text.u32()});
  centred_text(text::sale_empty_hint, look::kPlain);
}

void show_add_products_window(RetailApp& app) {
  bool open = true;
  ImGui::SetNextWindowSize(ImVec2(1050.0f, 600.0f), ImGuiCond_Appearing);
  keep_next_window_inside(text::add_products_title.data());
  if (ImGui::Begin(text::add_products_title.data(), &open)) show_product_picker(app);
  ImGui::End();
  if (!open) cart_of(app).add_products_open = false;
}

}  // namespace

void show_sale_screen(RetailApp& app) {
  text(text::section_selling, look::kHeading);
  space(10.0f);
  const CatalogueState& catalogue = catalogue_of(app);
  if (catalogue.import_progress || catalogue.import_error) show_catalogue_status(app);
  show_sale_scan_row(app);
  ImGui::Separator();
  if (cart_of(app).lines.empty()) {
    space(50.0f);
    show_sale_empty_state();
  } else {
    LineClicks clicks;
    std::pair<std::size_t, std::size_t> in_view;
    if (ImGui::BeginChild("sale-lines")) in_view = show_sale_lines(app, clicks);
    ImGui::EndChild();
    if (!clicks.edits.empty()) save_cart_draft(app, edited_lines(cart_of(app).lines, clicks.edits));
    // The lines saved above may be fewer than those drawn. A line in view whose photo the map
    // no longer holds (it went while the line was out of view, or the cashier was elsewhere) is
    // asked for again; the map keeps what is on screen, so this asks nothing of a line whose
    // photo is loaded, pending or failed.
    const auto& lines = cart_of(app).lines;
    for (std::size_t i = in_view.first; i < std::min(in_view.second, lines.size()); ++i)
      request_product_photo(app, lines[i].product);
    if (clicks.photo) open_photo_window(app, *clicks.photo);
  }
  if (cart_of(app).add_products_open) show_add_products_window(app);
}

}  // namespace brovik::app
