// The payment's two windows: the cash window, from the register check to the cashier's
// confirmation of the cash received, and the question before a recorded checkout is cancelled.
// The windows write only the cash typed and their own open flags; the confirmation, the retry
// and the cancel are the payment's actions.
#include <algorithm>
#include <cstdio>

#include "app/core/app_state.hpp"
#include "app/look/money.hpp"
#include "app/look/texts.hpp"
#include "app/look/widgets.hpp"
#include "app/payment/payment.hpp"
#include "app/payment/texts.hpp"

namespace brovik::app {
namespace {

constexpr float kCashWindowWidth = 420.0f;
constexpr std::size_t kReceivedMaxChars = 16;
const ImU32 kOfflineRed = IM_COL32(139, 0, 0, 255);
// The room of the status line, in lines: the register's longest answers fit it.
constexpr float kStatusLines = 4.0f;

// A line that holds its height whether or not anything is drawn in it.
class KeptRoom {
 public:
  explicit KeptRoom(float height) : top_(ImGui::GetCursorPosY()), height_(height) {}
  ~KeptRoom() {
    const float bottom = top_ + height_ + ImGui::GetStyle().ItemSpacing.y;
    if (ImGui::GetCursorPosY() < bottom) {
      ImGui::SetCursorPosY(top_);
      ImGui::Dummy(ImVec2(0.0f, height_));
    }
  }
  KeptRoom(const KeptRoom&) = delete;
  KeptRoom& operator=(const KeptRoom&) = delete;

 private:
  float top_;
  float height_;
};

ImVec2 centre() { return ImVec2(ImGui::GetIO().DisplaySize.x * 0.5f, ImGui::GetIO().DisplaySize.y * 0.5f); }

}  // namespace

std::string_view amount_line(AmountLine& out, std::string_view prefix, std::int64_t minor) {
  RublesText rubles;
  const std::string_view amount = rubles_text(rubles, minor);
  const int n = std::snprintf(out.data(), out.size(), "%.*s%.*s%.*s", static_cast<int>(prefix.size()), prefix.data(),
                              static_cast<int>(amount.size()), amount.data(),
                              static_cast<int>(text::rubles_suffix.size()), text::rubles_suffix.data());
  return {out.data(), n < 0 ? 0 : std::min(static_cast<std::size_t>(n), out.size() - 1)};
}

void show_cash_payment_dialog(RetailApp& app, std::int64_t due_minor, bool& confirmed) {
  PaymentState& payment = payment_of(app);
  AmountLine line;
  if (payment.service_unreachable)
    text(text::payment_service_unreachable, {.colour = kOfflineRed, .wrap = true});
  text(amount_line(line, text::amount_due_prefix, due_minor), {.size = 19.0f, .bold = true});
  text(text::received_label, {});
  text_field("##received", payment.received_input, kReceivedMaxChars, {.hint = text::received_hint.data()});
  // The lines that come and go while the window is open keep their room when they are not
  // shown, so that the window neither grows nor moves while the cashier types or the register
  // answers: the confirm button stays where it was.
  // An amount that is not enough, or not an amount, says nothing: it only keeps the button off.
  {
    const KeptRoom room(text_size("Ag", look::kBold).y);
    if (const auto received = received_cash(payment))
      text(amount_line(line, text::change_prefix, *received - due_minor), look::kBold);
  }
  text(text::receipt_after_confirm, {.wrap = true});
  // A status longer than its room scrolls inside it.
  const float status_room = kStatusLines * ImGui::GetTextLineHeightWithSpacing();
  if (ImGui::BeginChild("##cash-status", ImVec2(0.0f, status_room))) text(payment.status, {.wrap = true});
  ImGui::EndChild();
  {
    const KeptRoom room(ImGui::GetFrameHeight());
    if (payment_of(app).checkout_busy) spinner();
    if (!payment.preflight_passed && !payment_of(app).checkout_busy && ImGui::Button(text::retry_register_check.data()))
      start_cash_payment(app);
  }
  ImGui::BeginDisabled(!cash_confirmable(app));
  if (styled_button(text::confirm_cash_received.data())) confirmed = true;
  ImGui::EndDisabled();
}

void show_cancel_preparation_dialog(RetailApp& app) {
  text(text::cancel_preparation_warning, {.wrap = true});
  if (ImGui::Button(text::confirm_cancel_preparation.data())) {
    confirm_cancel_preparation(app);
    return;
  }
  ImGui::SameLine();
  if (ImGui::Button(text::continue_sale.data())) payment_of(app).cancel_dialog_open = false;
}

void show_payment_windows(RetailApp& app) {
  PaymentState& payment = payment_of(app);
  if (payment.prepared_intent) {
    ImGui::SetNextWindowPos(centre(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    // A height of 0 fits the contents; the width stays.
    ImGui::SetNextWindowSize(ImVec2(kCashWindowWidth, 0.0f), ImGuiCond_Always);
    bool open = true;
    bool confirmed = false;
    if (ImGui::Begin(text::cash_payment_title.data(), &open,
                     ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoMove |
                         ImGuiWindowFlags_NoSavedSettings))
      show_cash_payment_dialog(app, payment.prepared_intent->total_minor, confirmed);
    ImGui::End();
    // The drawing changes nothing of the intent, so the confirm step records what was shown.
    if (!open) {
      close_cash_payment(app);
    } else if (confirmed) {
      confirm_cash_payment(app);
    }
  }
  if (payment.cancel_dialog_open) {
    ImGui::SetNextWindowPos(centre(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(kCashWindowWidth, 0.0f), ImGuiCond_Always);
    if (ImGui::Begin(text::cancel_preparation_title.data(), nullptr,
                     ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings))
      show_cancel_preparation_dialog(app);
    ImGui::End();
  }
}

}  // namespace brovik::app
