#include "app/window/retail_window.hpp"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <utility>

#include "app/cart/cart.hpp"
#include "app/core/app_state.hpp"
#include "app/core/workers.hpp"
#include "app/labels/labels.hpp"
#include "app/look/assets.hpp"
#include "app/look/widgets.hpp"
#include "app/payment/payment.hpp"
#include "app/photos/photos.hpp"
#include "app/sales/sales.hpp"
#include "app/sign_in/sign_in.hpp"
#include "app/window/frame_rules.hpp"
#include "app/window/screens.hpp"
#include "app/window/state_check.hpp"

namespace brovik::app {
namespace {

constexpr float kNavigationWidth = 238.0f;
constexpr float kCartPanelWidth = 320.0f;
// A turning spinner is drawn again this often; otherwise the window sleeps until the next event.
constexpr std::chrono::milliseconds kSpinnerStep{100};
constexpr std::chrono::milliseconds kNextFrame{0};

struct PanelLook {
  ImU32 fill = colour::white.u32();
  ImVec2 margin;
  bool scrolls = false;
};

// A fixed area of the window: the toolkit window `id` at `min` of `size`.
template <class Draw>
void panel(const char* id, ImVec2 min, ImVec2 size, const PanelLook& look, Draw&& draw) {
  ImGui::SetNextWindowPos(min);
  ImGui::SetNextWindowSize(size);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, look.margin);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, look.fill);
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                           ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                           ImGuiWindowFlags_NoBringToFrontOnFocus;
  if (!look.scrolls) flags |= ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;
  ImGui::Begin(id, nullptr, flags);
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(3);
  draw();
  ImGui::End();
}

// The payment's and the sales' windows that are open.
std::array<bool, 4> open_windows(const RetailApp& app) {
  const PaymentState& payment = payment_of(app);
  return {payment.prepared_intent.has_value(), payment.cancel_dialog_open, sales_of(app).sales_window_open,
          payment.requisites.has_value()};
}

}  // namespace

void draw_frame(RetailApp& app, bool session_expired) {
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  // The logo in its frame between the header's margins; one small line between the status bar's.
  const float header_height = 34.0f + 2.0f * 6.0f + 2.0f * 13.0f;
  const float status_height = text_size("Brovik", {.size = 12.0f}).y + 2.0f * 9.0f;
  const float body_top = header_height;
  const float body_height = std::max(0.0f, display.y - header_height - status_height);

  panel("header", ImVec2(0, 0), ImVec2(display.x, header_height),
        {.fill = colour::accent.u32(), .margin = ImVec2(22, 13)}, [&] { show_header(app); });
  panel("status", ImVec2(0, display.y - status_height), ImVec2(display.x, status_height),
        {.fill = colour::white.u32(), .margin = ImVec2(22, 9)}, [&] { show_status_bar(app); });
  const PanelLook central{.fill = colour::panel_fill.u32(), .margin = ImVec2(8, 8), .scrolls = true};
  if (!app.sale_scope) {
    panel("central", ImVec2(0, body_top), ImVec2(display.x, body_height), central, [&] { show_welcome_panel(app); });
    return;
  }
  panel("navigation", ImVec2(0, body_top), ImVec2(kNavigationWidth, body_height),
        {.fill = colour::white.u32(), .margin = ImVec2(14, 14)}, [&] { show_navigation(app); });
  const ImVec2 central_min(kNavigationWidth, body_top);
  ImVec2 central_size(std::max(0.0f, display.x - kNavigationWidth), body_height);
  if (session_expired) {
    panel("central", central_min, central_size, central, [] { show_session_check(); });
    return;
  }
  if (app.section == Section::Selling) {
    central_size.x = std::max(0.0f, central_size.x - kCartPanelWidth);
    panel("cart_panel", ImVec2(display.x - kCartPanelWidth, body_top), ImVec2(kCartPanelWidth, body_height),
          {.fill = colour::white.u32(), .margin = ImVec2(18, 18), .scrolls = true}, [&] { show_cart_panel(app); });
  }
  panel("central", central_min, central_size, central, [&] { show_central_section(app); });
  // The floating windows open over the central area, where the cashier is working, leaving the
  // header and the navigation in sight; the cashier may move them from there.
  const ImVec2 floating(central_min.x + kFloatingInset, central_min.y + kFloatingInset);
  // The photo window and the label dialog float above the panels.
  draw_photo_window(app, floating);
  draw_label_dialog(app, floating);
  // The payment's and the sales' windows, above the panels.
  show_payment_windows(app);
  show_receipt_requisites_window(app);
  show_sales_window(app, floating);
}

RetailWindow::RetailWindow(std::unique_ptr<RetailApp> app, platform::UiContext& ui) : app_(std::move(app)) {
  app_->logo = ui.upload_texture("brovik-logo", kLogoSize, kLogoSize, logo_rgba());
}

RetailWindow::~RetailWindow() = default;

void RetailWindow::update(platform::UiContext& ui) {
  const FrameRules rules = apply_frame_rules(*app_, ui);
  const Section section = app_->section;
  const std::optional<std::uint64_t> store = app_->selected_store;
  const std::array windows = open_windows(*app_);
  draw_frame(*app_, rules.session_expired);
  // A click takes effect in the middle of the frame: what was drawn before it (the previous
  // section's highlighted button, the store list's closed line) still shows the old choice,
  // and a window that sleeps between events would leave it so until the next input.
  // So does a window closed or a payment confirmed after its window was drawn.
  if (app_->section != section || app_->selected_store != store || open_windows(*app_) != windows)
    ui.request_redraw_after(kNextFrame);
  if (spinner_drawn()) ui.request_redraw_after(kSpinnerStep);
  if (floating_windows_settle()) ui.request_redraw_after(kNextFrame);
  if (const auto changes = sale_line_changes_in(*app_)) ui.request_redraw_after(*changes);
  scrub_idle_text_edit();
  check_state(*app_);
}

std::unique_ptr<platform::Application> create_retail_window(std::shared_ptr<platform::UiContext> ui) {
  apply_light_theme(ImGui::GetStyle());
  return std::make_unique<RetailWindow>(create_retail_app(ui), *ui);
}

}  // namespace brovik::app
