// The product card in the right-hand column of "Товары": the product in full, its two actions,
// and the table of its model's sizes with their stock. The card writes nothing of its own: a
// click on a size or a button is recorded while drawing and handed to the actions after it.
// The size table is composed on change (`card_size_table`); the texts a frame writes go into
// one kept buffer, so a frame that changes nothing allocates nothing.
#include <imgui.h>
#include <imgui_internal.h>

#include <optional>
#include <string>
#include <string_view>

#include "app/cart/cart.hpp"
#include "app/catalogue/catalogue.hpp"
#include "app/catalogue/texts.hpp"
#include "app/core/app_state.hpp"
#include "app/labels/labels.hpp"
#include "app/look/filled_line.hpp"
#include "app/look/money.hpp"
#include "app/look/widgets.hpp"
#include "app/photos/photos.hpp"
#include "app/product_card/product_card.hpp"
#include "app/product_card/size_table.hpp"
#include "app/product_card/texts.hpp"

namespace brovik::app {
namespace {

FrameLook card_look(float margin) {
  return {.fill = colour::white.u32(),
          .border = colour::widget_border.u32(),
          .border_width = 1.0f,
          .margin = margin,
          .rounding = 16.0f,
          .width = ImGui::GetContentRegionAvail().x};
}

bool begin_grid(const char* id, int columns) {
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(6.0f, 4.0f));
  const bool open = ImGui::BeginTable(id, columns, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingStretchProp);
  if (!open) ImGui::PopStyleVar();
  return open;
}

void end_grid() {
  ImGui::EndTable();
  ImGui::PopStyleVar();
}

void grid_row(std::string_view name, std::string_view value) {
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  text(name, {.colour = colour::weak_text.u32(), .wrap = true});
  ImGui::TableNextColumn();
  text(value, {.wrap = true});
}

void characteristics(const Product& product) {
  ImGui::Separator();
  text(text::card_characteristics, look::kBold);
  const ProductDetails& details = product.details;
  if (details.size.empty() && details.color.empty() && details.attributes.empty()) {
    text(text::card_no_characteristics, look::kSmallWrapped);
  } else if (begin_grid("product-attributes", 2)) {
    if (!details.size.empty()) grid_row(text::card_size, details.size);
    if (!details.color.empty()) grid_row(text::card_colour, details.color);
    for (const auto attribute : details.attributes) grid_row(attribute.name, attribute.value);
    end_grid();
  }
  if (product.barcodes.empty()) return;
  space(8.0f);
  text(filled_line(text::card_barcodes, Joined{product.barcodes, ", "}), look::kSmallWrapped);
}

// The table's rows; a click on a size's label is returned. The figures' columns take the
// width their widest text needs and the sizes' column the rest of the card, so nothing is cut
// off at the card's edge; a snapshot's cell and time go under the size, where there is room.
std::optional<Product> size_rows(RetailApp& app) {
  std::optional<Product> clicked;
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(6.0f, 4.0f));
  if (!ImGui::BeginTable("size-stocks", 3, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) {
    ImGui::PopStyleVar();
    return clicked;
  }
  ImGui::TableSetupColumn("##size", ImGuiTableColumnFlags_WidthStretch);
  ImGui::TableSetupColumn("##stock", ImGuiTableColumnFlags_WidthFixed);
  ImGui::TableSetupColumn("##reserve", ImGuiTableColumnFlags_WidthFixed);
  ImGui::TableNextRow();
  for (std::string_view heading : {text::size_column, text::stock_column, text::reserve_column}) {
    ImGui::TableNextColumn();
    text(heading, look::kBold);
  }
  const Catalog& catalog = *catalogue_of(app).catalog;
  for (const SizeRow& row : card_size_table(app)) {
    ImGui::PushID(static_cast<int>(row.product));
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    if (ImGui::Selectable(row.label.c_str(), row.selected)) clicked = catalog.products()[row.product];
    ImGui::TableNextColumn();
    text(row.stock.quantity, {});
    ImGui::TableNextColumn();
    text(row.stock.reserved, {});
    if (row.stock.location) {
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      text(*row.stock.location, look::kSmallWrapped);
      if (row.stock.time) text(*row.stock.time, look::kSmallWrapped);
    }
    ImGui::PopID();
  }
  end_grid();
  return clicked;
}

}  // namespace

void show_product_card_column(RetailApp& app, const ImVec2& size) {
  ProductCardState& card = card_of(app);
  // A product chosen anew is shown from its top.
  const std::optional<std::uint64_t> shown = card.product ? std::optional(card.product->id) : std::nullopt;
  if (card.scrolled_for != shown) {
    card.scrolled_for = shown;
    ImGui::SetNextWindowScroll(ImVec2(-1.0f, 0.0f));
  }
  if (ImGui::BeginChild("product-detail", size)) show_product_card(app);
  ImGui::EndChild();
}

void show_product_card(RetailApp& app) {
  ProductCardState& card = card_of(app);
  if (!card.product) {
    Frame frame(card_look(24.0f));
    text(text::card_heading, {.size = 18.0f, .bold = true});
    space(25.0f);
    text(text::card_choose_product, {.wrap = true});
    return;
  }
  request_product_photo(app, *card.product);
  const Product& product = *card.product;
  bool add_to_cart = false;
  bool print_label = false;
  bool refresh = false;
  std::optional<Product> size_clicked;
  {
    Frame frame(card_look(14.0f));
    space(12.0f);
    text(product.name, {.size = 19.0f, .bold = true, .wrap = true});
    text(filled_line(text::article_line, product.article), {.wrap = true});
    text(price_text(product.reference_price_minor), {.size = 30.0f, .bold = true, .colour = colour::accent.u32()});
    text(text::card_price_source, look::kSmall);

    const float row = ImGui::GetContentRegionAvail().x;
    ImGui::BeginDisabled(!app.selected_store);
    add_to_cart = styled_button(text::to_cart.data());
    ImGui::EndDisabled();
    // Beside it where the card has room, else under it.
    const ImGuiStyle& style = ImGui::GetStyle();
    const float label_width = ImGui::CalcTextSize(text::print_label.data()).x + 2.0f * style.FramePadding.x;
    if (ImGui::GetItemRectSize().x + style.ItemSpacing.x + label_width <= row) ImGui::SameLine();
    print_label = ImGui::Button(text::print_label.data(), ImVec2(0.0f, 42.0f));

    characteristics(product);

    ImGui::Separator();
    text(text::card_sizes_and_stock, look::kBold);
    ImGui::SameLine();
    ImGui::BeginDisabled(main_busy(app));
    refresh = ImGui::SmallButton(text::card_refresh_stock.data());
    ImGui::EndDisabled();
    if (card.stock_loading) {
      ImGui::SameLine();
      spinner();
    }
    text(text::card_stock_note, {.size = 12.0f, .wrap = true});
    size_clicked = size_rows(app);
    if (!card.stock_status.empty()) text(card.stock_status, {.size = 12.0f, .wrap = true});
  }
  // The actions change the card, so they wait until it has been drawn.
  if (add_to_cart) {
    Product copy = product;
    add_product_to_cart(app, std::move(copy));
  } else if (print_label) {
    print_product_label(app, product);
  } else if (refresh) {
    request_size_stocks(app);
  } else if (size_clicked) {
    select_product(app, std::move(*size_clicked));
  }
}

}  // namespace brovik::app
