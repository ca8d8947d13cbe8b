#pragma once
// A sign-in window: one web view in a window of its own, for a sign-in page on another
// site. The web view keeps no data (ephemeral), opens no further windows, and asks the
// caller about every navigation before it happens. The window runs until the caller finishes
// it from a navigation, the user closes it, the deadline passes, or this process's standard
// input ends or yields a byte (the parent is gone or wants it to stop).
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace brovik::platform {

enum class NavigationVerdict {
  Allow,   // the navigation proceeds
  Block,   // it is cancelled, the window stays
  Finish,  // it is cancelled and the window ends
};

struct LoginWindowOptions {
  std::string title;
  int width = 0;   // logical pixels
  int height = 0;
  std::string address;  // loaded first
  std::chrono::milliseconds deadline{};
  // A certificate authority trusted for the page besides the system's (the tests' stand-in).
  std::optional<std::filesystem::path> extra_ca_file;
};

enum class LoginWindowEnd { Finished, Closed, InputEnded, Deadline, WebProcessGone };
enum class LoginWindowFailure { NoWindow, NoWebView };

Result<LoginWindowEnd, LoginWindowFailure> run_login_window(
    const LoginWindowOptions& options, const std::function<NavigationVerdict(std::string_view uri)>& navigation);

}  // namespace brovik::platform
