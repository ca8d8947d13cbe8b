#include "app/look/theme.hpp"

namespace brovik::app {

void apply_light_theme(ImGuiStyle& style, float font_size) {
  style = ImGuiStyle();
  ImGui::StyleColorsLight(&style);

  style.FrameRounding = metric::corner_radius;
  style.GrabRounding = metric::corner_radius;
  style.PopupRounding = metric::corner_radius;
  style.TabRounding = metric::corner_radius;
  style.FrameBorderSize = metric::border_width;
  style.ItemSpacing = ImVec2(metric::item_spacing, metric::item_spacing);
  // Dear ImGui pads buttons and fields alike; the vertical padding is what makes both as high as
  // the interactive height, which is more than the button padding alone gives.
  style.FramePadding = ImVec2(metric::button_padding_x, (metric::interactive_height - font_size) / 2);

  ImVec4* c = style.Colors;
  c[ImGuiCol_Text] = colour::text.vec4();
  c[ImGuiCol_TextDisabled] = colour::weak_text.vec4();
  c[ImGuiCol_WindowBg] = colour::window_fill.vec4();
  c[ImGuiCol_PopupBg] = colour::white.vec4();
  c[ImGuiCol_Border] = colour::widget_border.vec4();
  c[ImGuiCol_Separator] = colour::widget_border.vec4();
  // Fields are filled white as buttons are (the "extreme" background is white too).
  c[ImGuiCol_FrameBg] = colour::white.vec4();
  c[ImGuiCol_FrameBgHovered] = colour::hovered_fill.vec4();
  c[ImGuiCol_FrameBgActive] = colour::pressed_fill.vec4();
  c[ImGuiCol_Button] = colour::white.vec4();
  c[ImGuiCol_ButtonHovered] = colour::hovered_fill.vec4();
  c[ImGuiCol_ButtonActive] = colour::pressed_fill.vec4();
  c[ImGuiCol_HeaderHovered] = colour::hovered_fill.vec4();
  c[ImGuiCol_HeaderActive] = colour::pressed_fill.vec4();
  c[ImGuiCol_Header] = colour::hovered_fill.vec4();
  c[ImGuiCol_TextSelectedBg] = colour::accent.vec4();
  c[ImGuiCol_CheckMark] = colour::accent.vec4();
  c[ImGuiCol_SliderGrab] = colour::accent.vec4();
  c[ImGuiCol_SliderGrabActive] = colour::accent.vec4();
  c[ImGuiCol_NavHighlight] = colour::accent.vec4();
  c[ImGuiCol_ScrollbarBg] = colour::white.vec4();
  c[ImGuiCol_TableRowBg] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_TableRowBgAlt] = colour::faint_fill.vec4();
  c[ImGuiCol_TitleBg] = colour::panel_fill.vec4();
  c[ImGuiCol_TitleBgActive] = colour::hovered_fill.vec4();
  c[ImGuiCol_TitleBgCollapsed] = colour::panel_fill.vec4();
  c[ImGuiCol_MenuBarBg] = colour::panel_fill.vec4();
}

}  // namespace brovik::app
