// The shared looks: the accent button's size and its disabled state, the printer list, and the
// toolkit's edit buffers emptied once a secret field is left.
#include "app/look/widgets.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "app/headless_ui.hpp"

namespace brovik::app {
namespace {

// Draws `contents` in a plain toolkit window "test".
template <class Contents>
void in_window(Contents&& contents) {
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(900, 600));
  ImGui::Begin("test", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
  contents();
  ImGui::End();
}

TEST(StyledButton, KeepsItsMinimumSizeAndGrowsWithItsText) {
  HeadlessUi ui;
  ImVec2 short_size;
  ImVec2 long_size;
  ui.draw_with([&] {
    in_window([&] {
      styled_button("В корзину");
      short_size = ImGui::GetItemRectSize();
      styled_button("Наличные получены · напечатать чек");
      long_size = ImGui::GetItemRectSize();
    });
  });
  ui.frame();
  EXPECT_EQ(short_size.x, 120.0f);
  EXPECT_EQ(short_size.y, 42.0f);
  EXPECT_GT(long_size.x, 120.0f);
  EXPECT_EQ(long_size.y, 42.0f);
}

TEST(StyledButton, ReportsClicksOnlyWhileEnabled) {
  HeadlessUi ui;
  bool disabled = false;
  int clicks = 0;
  ui.draw_with([&] {
    in_window([&] {
      ImGui::BeginDisabled(disabled);
      if (styled_button("Сохранить настройки")) ++clicks;
      ImGui::EndDisabled();
    });
  });
  ui.frame();
  const ImRect button = ui.item("test", "Сохранить настройки");
  ui.click(button);
  EXPECT_EQ(clicks, 1);
  disabled = true;
  ui.click(button);
  EXPECT_EQ(clicks, 1);
}

TEST(PrinterEntries, AClickOnAnotherPrinterChoosesIt) {
  HeadlessUi ui;
  const std::array<std::string, 3> printers{"Этикетки", "Офис", "Этикетки-2"};
  std::string chosen = "Офис";
  int changes = 0;
  ui.draw_with([&] {
    in_window([&] {
      if (printer_entries(printers, chosen)) ++changes;
    });
  });
  ui.frame();
  ui.click(ui.item("test", 1, "Офис"));
  EXPECT_EQ(chosen, "Офис");
  EXPECT_EQ(changes, 0);
  ui.click(ui.item("test", 2, "Этикетки-2"));
  EXPECT_EQ(chosen, "Этикетки-2");
  EXPECT_EQ(changes, 1);
}

TEST(SecretField, TheToolkitKeepsNoCopyOnceTheFieldIsLeft) {
  HeadlessUi ui;
  Secret password;
  std::string other;
  ui.draw_with([&] {
    in_window([&] {
      secret_field("##secret", password, 64, {.masked = true});
      text_field("##other", other, 64, {});
    });
    scrub_idle_text_edit();
  });
  ui.frame();
  ui.click(ui.item("test", "##secret"));
  ui.type("topsecret");
  ASSERT_EQ(password.view(), "topsecret");
  ui.click(ImVec2(800, 500));  // an empty place: the field gives up the keyboard
  const ImGuiInputTextState& state = ImGui::GetCurrentContext()->InputTextState;
  auto all_zero = [](const auto& vector) {
    for (int i = 0; i < vector.Capacity; ++i)
      if (vector.Data[i] != 0) return false;
    return true;
  };
  EXPECT_TRUE(all_zero(state.TextW));
  EXPECT_TRUE(all_zero(state.TextA));
  EXPECT_TRUE(all_zero(state.InitialTextA));
  // The field takes its text again from the secret when it is used next.
  ui.click(ui.item("test", "##secret"));
  ui.type("!");
  EXPECT_EQ(password.view(), "topsecret!");
}

}  // namespace
}  // namespace brovik::app
