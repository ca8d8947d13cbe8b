#pragma once
// The workstation's main window as the window layer sees it: each frame first applies the state's
// rules (worker events, session expiry, automatic refresh), then draws the panels and screens.
#include <memory>

#include "platform/window.hpp"

namespace brovik::app {

struct RetailApp;

class RetailWindow : public platform::Application {
 public:
  // Uploads the header's logo through `ui` as "brovik-logo".
  RetailWindow(std::unique_ptr<RetailApp> app, platform::UiContext& ui);
  ~RetailWindow() override;
  void update(platform::UiContext& ui) override;

  RetailApp& state() { return *app_; }

 private:
  std::unique_ptr<RetailApp> app_;
};

// One frame's panels and screens, after the rules; `session_expired` as the rules found it.
void draw_frame(RetailApp& app, bool session_expired);

// Fixes the window's look (the light theme; the screens' faces come with the window's options,
// `add_screen_fonts`), creates the application state (which starts the workers, each asking
// `ui` for redraws) and the window over it.
std::unique_ptr<platform::Application> create_retail_window(std::shared_ptr<platform::UiContext> ui);

}  // namespace brovik::app
