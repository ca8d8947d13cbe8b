// The window layer at rest, without the workstation around it: the light theme, the logo, a
// screenful of panels and widgets, and a redraw asked for every second as the workstation's
// frames ask. Run it under bench/window_idle.sh to see what the window itself costs idle.
#include <imgui.h>
#include <stdio.h>

#include "app/look/assets.hpp"
#include "app/look/theme.hpp"
#include "platform/window.hpp"

namespace {

using namespace brovik;

class IdleScreen final : public platform::Application {
 public:
  explicit IdleScreen(platform::UiContext& ui) {
    app::apply_light_theme(ImGui::GetStyle());
    logo_ = ui.upload_texture("brovik-logo", app::kLogoSize, app::kLogoSize, app::logo_rgba());
  }

  void update(platform::UiContext& ui) override {
    const ImGuiViewport* screen = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(screen->Pos);
    ImGui::SetNextWindowSize(screen->Size);
    ImGui::Begin("screen", nullptr, ImGuiWindowFlags_NoDecoration);
    if (logo_) ImGui::Image(logo_->id(), ImVec2(32, 32));
    ImGui::SameLine();
    ImGui::TextUnformatted("Brovik Розница — смена №12 открыта");
    ImGui::Separator();
    for (int row = 0; row < 20; ++row) {
      ImGui::Text("Товар %d · Артикул A-%04d · 1 234,00 ₽", row + 1, row * 7);
      ImGui::SameLine(700);
      ImGui::PushID(row);
      ImGui::Button("В корзину");
      ImGui::PopID();
    }
    ImGui::InputText("Штрихкод", scan_, sizeof scan_);
    ImGui::End();
    ui.request_redraw_after(std::chrono::seconds(1));
  }

 private:
  std::shared_ptr<platform::Texture> logo_;
  char scan_[64] = "";
};

}  // namespace

int main() {
  const platform::WindowOptions options{"Brovik Розница", 1280, 820, 960, 640, {}, {}, {}};
  const auto result = platform::run_window(
      options, [](std::shared_ptr<platform::UiContext> ui) { return std::make_unique<IdleScreen>(*ui); });
  if (!result) {
    fprintf(stderr, "Error: %s\n", result.error().c_str());
    return 1;
  }
  return 0;
}
