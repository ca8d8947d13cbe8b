// The welcome panel and the sign-in form. The form only collects input and sends one command to
// the main worker; its answer comes back through the event pump.
#include <algorithm>
#include <cmath>

#include "app/core/app_state.hpp"
#include "app/look/widgets.hpp"
#include "app/sign_in/sign_in.hpp"
#include "app/sign_in/texts.hpp"
#include "base/service_origin.hpp"

namespace brovik::app {
namespace {

constexpr float kColumnWidth = 940.0f;
constexpr float kContentHeight = 510.0f;
constexpr float kPromoWidth = 420.0f;
constexpr float kPromoGap = 34.0f;
constexpr float kSignInWidth = 374.0f;

constexpr ImU32 kIllustrationPanel = IM_COL32(210, 232, 244, 255);
constexpr ImU32 kYandexFill = IM_COL32(20, 20, 20, 255);
constexpr ImU32 kYandexLetter = IM_COL32(255, 59, 48, 255);

float to_32nds(float points) { return std::round(points * 32.0f) / 32.0f; }

// The card with the brand word, the text lines, a barcode and the check badge.
void illustration() {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(290.0f, 140.0f));
  ImDrawList* draw = ImGui::GetWindowDrawList();
  auto point = [&](float x, float y) { return ImVec2(at.x + x, at.y + y); };
  draw->AddRectFilled(point(0, 0), point(290, 140), kIllustrationPanel, 18.0f);
  draw->AddRectFilled(point(28, 18), point(236, 122), colour::white.u32(), 12.0f);
  draw_text(point(44, 28), text::brand_word, {.size = 19.0f, .colour = colour::accent.u32()});
  for (int line = 0; line < 3; ++line) {
    const float y = 60.0f + 10.0f * static_cast<float>(line);
    draw->AddLine(point(44, y), point(line == 2 ? 140.0f : 170.0f, y), colour::widget_border.u32(), 3.0f);
  }
  float x = 44.0f;
  for (int bar = 0; bar < 27; ++bar) {
    const float width = bar % 3 == 0 ? 2.4f : 1.0f;
    draw->AddRectFilled(point(x, 92), point(x + width, 112), colour::text.u32());
    x += width + 2.0f;
  }
  const ImVec2 badge = point(236, 104);
  draw->AddCircleFilled(badge, 20.0f, colour::accent.u32(), 32);
  draw->AddLine(ImVec2(badge.x - 9, badge.y), ImVec2(badge.x - 3, badge.y + 7), colour::white.u32(), 3.0f);
  draw->AddLine(ImVec2(badge.x - 3, badge.y + 7), ImVec2(badge.x + 9, badge.y - 6), colour::white.u32(), 3.0f);
}

void step_card(std::string_view number, std::string_view title, std::string_view description) {
  Frame card(note_frame());
  text(number, {.size = 14.0f, .bold = true, .colour = colour::accent.u32()});
  ImGui::SameLine();
  ImGui::BeginGroup();
  text(title, {.size = 14.0f, .bold = true});
  text(description, {.size = 12.0f, .colour = colour::weak_text.u32(), .wrap = true});
  ImGui::EndGroup();
}

void promo_column() {
  space(20.0f);
  text(text::welcome_title, {.size = 34.0f, .bold = true});
  space(8.0f);
  text(text::welcome_subtitle, {.size = 17.0f, .colour = colour::weak_text.u32()});
  space(16.0f);
  illustration();
  space(12.0f);
  step_card("01", text::step_catalogue_title, text::step_catalogue_text);
  step_card("02", text::step_cart_title, text::step_cart_text);
  step_card("03", text::step_customer_title, text::step_customer_text);
}

// A line, the word "или", a second line.
void divider() {
  const float line = std::max((ImGui::GetContentRegionAvail().x - 48.0f) / 2.0f, 20.0f);
  const TextLook look{.size = 12.0f, .colour = colour::weak_text.u32()};
  const float middle = text_size(text::divider_or, look).y / 2.0f;
  auto rule = [&] {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(line, middle * 2.0f));
    ImGui::GetWindowDrawList()->AddLine(ImVec2(at.x, at.y + middle), ImVec2(at.x + line, at.y + middle),
                                        ImGui::GetColorU32(colour::widget_border.u32()), 1.0f);
  };
  rule();
  ImGui::SameLine();
  text(text::divider_or, look);
  ImGui::SameLine();
  rule();
}

// A dark full-width button: the red letter "Я" and the white words.
bool yandex_button() {
  ImGui::PushStyleColor(ImGuiCol_Button, kYandexFill);
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, IM_COL32(44, 44, 44, 255));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, IM_COL32(0, 0, 0, 255));
  const bool clicked = ImGui::Button("##yandex-sign-in", ImVec2(ImGui::GetContentRegionAvail().x, 43.0f));
  ImGui::PopStyleColor(3);
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  const TextLook letter{.size = 19.0f, .colour = kYandexLetter};
  const TextLook words{.size = 14.0f, .colour = colour::white.u32()};
  const ImVec2 letter_size = text_size(text::yandex_letter, letter);
  const ImVec2 words_size = text_size(text::yandex_button, words);
  const float gap = 8.0f;
  const float left = (min.x + max.x - letter_size.x - gap - words_size.x) / 2.0f;
  const float middle = (min.y + max.y) / 2.0f;
  draw_text(ImVec2(left, middle - letter_size.y / 2.0f), text::yandex_letter, letter);
  draw_text(ImVec2(left + letter_size.x + gap, middle - words_size.y / 2.0f), text::yandex_button, words);
  return clicked;
}

FieldLook full_width(std::string_view hint) { return {.hint = hint.data(), .width = -1.0f}; }

void sign_in_form(RetailApp& app) {
  SignInForm& form = sign_in_of(app);
  text(text::sign_in_title, {.size = 25.0f, .bold = true});
  text(text::sign_in_subtitle, {.colour = colour::weak_text.u32()});
  space(16.0f);

  const TextLook label{.size = 13.0f, .bold = true};
  bool submitted = false;
  ImGui::BeginDisabled(main_busy(app));
  if (!form.yandex_challenge) {
    text(text::login_label, label);
    text_field("##login", form.login, 256, full_width(text::login_hint));
    space(2.0f);
    text(text::password_label, label);
    FieldLook password = full_width(text::password_hint);
    password.width = std::max(ImGui::GetContentRegionAvail().x - 84.0f, 180.0f);
    password.masked = !form.show_password;
    secret_field("##password", form.password, 4096, password);
    submitted |= left_with_enter();
    ImGui::SameLine();
    const std::string_view toggle = form.show_password ? text::password_hide : text::password_show;
    // The button is narrower than the theme's padding would make it for its word.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4.0f, ImGui::GetStyle().FramePadding.y));
    if (ImGui::Button(toggle.data(), ImVec2(74.0f, 39.0f))) form.show_password = !form.show_password;
    ImGui::PopStyleVar();
  }
  if (form.code_required) {
    text(text::code_label, label);
    secret_field("##code", form.code, 64, full_width(text::code_hint));
    submitted |= left_with_enter();
  }
  space(7.0f);
  submitted |= styled_button(text::sign_in_button.data(), ImVec2(ImGui::GetContentRegionAvail().x, 43.0f));
  ImGui::EndDisabled();
  if (submitted) submit_sign_in(app);

  space(8.0f);
  divider();
  space(5.0f);
  ImGui::BeginDisabled(main_busy(app));
  const bool yandex = yandex_button();
  ImGui::EndDisabled();
  if (yandex) start_yandex_sign_in(app);

  if (main_busy(app)) {
    spinner();
    ImGui::SameLine();
    text(text::sign_in_waiting, {});
  } else if (!app.status_text.empty()) {
    Frame note(note_frame());
    text(app.status_text, {.size = 12.0f, .wrap = true});
  }

  space(10.0f);
  const TextLook note{.size = 12.0f, .colour = colour::weak_text.u32(), .wrap = true};
  std::string same_account(text::same_account_before_domain);
  same_account.append(build::service_host).append(".");
  text(same_account, note);
  text(text::yandex_password_note, note);
}

}  // namespace

void show_welcome_panel(RetailApp& app) {
  const ImVec2 available = ImGui::GetContentRegionAvail();
  const float column = std::min(available.x, kColumnWidth);
  const float top = to_32nds(std::max((available.y - kContentHeight) / 2.0f, 22.0f));
  const float left = to_32nds(std::max((available.x - column) / 2.0f, 16.0f));
  const ImVec2 at = ImGui::GetCursorPos();
  ImGui::SetCursorPos(ImVec2(at.x + left, at.y + top));

  // The column's area is a size for its layout, not a clip: a taller column shows whole.
  {
    Frame column({.fill = 0, .width = kPromoWidth});
    promo_column();
  }
  ImGui::SameLine(0.0f, kPromoGap);

  FrameLook card = card_frame();
  card.width = kSignInWidth + 2.0f * (card.margin + card.border_width);
  Frame frame(card);
  show_login_screen(app);
}

// The connection block of a signed-in session, with the sign-out.
void connection_block(RetailApp& app) {
  text(text::connection_heading, look::kHeading);
  text(text::connection_ready, {.wrap = true});
  space(12.0f);
  ImGui::BeginDisabled(sign_out_locked(app));
  const bool clicked = ImGui::Button(text::sign_out_button.data());
  ImGui::EndDisabled();
  if (clicked) (void)sign_out(app);
}

void show_login_screen(RetailApp& app) {
  if (app.sale_scope) {
    Frame frame(card_frame());
    connection_block(app);
    return;
  }
  sign_in_form(app);
}

}  // namespace brovik::app
