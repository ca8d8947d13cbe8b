// The sales window: how the store's sales travel to the service. It shows the outbox's count and
// the last pass's line, asks the main worker for a pass now, and lists the store's last sales as
// the sales feature last read them; a frame draws the kept texts of the rows in view only.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/core/app_state.hpp"
#include "app/look/widgets.hpp"
#include "app/sales/sales.hpp"
#include "app/sales/texts.hpp"

namespace brovik::app {
namespace {

constexpr float kSalesWindowWidth = 760.0f;
constexpr float kSalesListMaxHeight = 380.0f;

}  // namespace

void show_sale_row(const SaleRowTexts& row, std::int64_t now) {
  text(row.number, {});
  ImGui::SameLine();
  text(row.total, {});
  ImGui::SameLine();
  text(row.state, {});
  if (now < row.retry_at) {
    ImGui::SameLine();
    text(text::sale_retry_automatic, look::kWeakSmall);
  }
}

void show_sale_rows(const std::vector<SaleRowTexts>& rows, std::int64_t now) {
  // A line of text and its separator; the clipper measures the first row itself.
  const float row_height = ImGui::GetTextLineHeightWithSpacing() + ImGui::GetStyle().ItemSpacing.y + 1.0f;
  const float height = std::min(kSalesListMaxHeight, row_height * static_cast<float>(rows.size()));
  if (ImGui::BeginChild("sales-list", ImVec2(0.0f, height))) {
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(rows.size()));
    while (clipper.Step()) {
      for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
        ImGui::PushID(i);
        show_sale_row(rows[static_cast<std::size_t>(i)], now);
        ImGui::Separator();
        ImGui::PopID();
      }
    }
  }
  ImGui::EndChild();
}

void show_sales_window(RetailApp& app, const ImVec2& place) {
  SalesState& outbox = sales_of(app);
  if (!outbox.sales_window_open || !app.sale_scope) return;
  ImGui::SetNextWindowPos(place, ImGuiCond_Appearing);
  ImGui::SetNextWindowSize(ImVec2(kSalesWindowWidth, 0.0f), ImGuiCond_Appearing);
  // Its height follows the sales and the lines it shows as they come, up to the list's own
  // height, past which the list scrolls.
  keep_next_window_inside(text::sales_window_title.data(), FloatingHeight::FollowsContent);
  bool open = true;
  if (ImGui::Begin(text::sales_window_title.data(), &open, ImGuiWindowFlags_NoSavedSettings)) {
    char count[64];
    std::snprintf(count, sizeof count, "%.*s%llu", static_cast<int>(text::sales_awaiting_prefix.size()),
                  text::sales_awaiting_prefix.data(), static_cast<unsigned long long>(outbox.count));
    text(count, {});
    text(outbox.status, {.wrap = true});
    if (ImGui::Button(text::check_sending.data())) send_sales_now(app);
    if (app.local_store && app.selected_store) {
      if (!outbox.recent_sales_error.empty()) {
        text(outbox.recent_sales_error, {.wrap = true});
      } else {
        // A clock before 1970 reads as the largest second: no retry is still waiting then.
        const std::uint64_t now = std::min<std::uint64_t>(app.clock.unix_seconds(), INT64_MAX);
        show_sale_rows(outbox.recent_sales, static_cast<std::int64_t>(now));
      }
    }
  }
  ImGui::End();
  if (!open) close_sales_window(outbox);
}

}  // namespace brovik::app
