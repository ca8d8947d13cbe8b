#pragma once
// The desktop's large libraries (WebKitGTK and GTK, GLFW with OpenGL, CUPS, libsecret with GLib)
// are used by one mode each, while the executable also starts as every child job, most of which
// want a reply within milliseconds. So they are not linked into the executable: each sits behind
// its interface of this layer in a module of the program's own, a shared object beside the
// executable (its file name is the build's, src/platform/CMakeLists.txt), loaded by the first call
// that needs it and kept to the end of the process (GTK and the GL driver cannot be unloaded).
//
// A module is built from the same sources and flags as the executable and exports one function,
// `<entry>()`, which returns its table below. The executable and its modules are built and
// installed together; the table's `abi` refuses a module left from another build of the tables.
// Each entry is declared `extern "C"` with default visibility in its module's source; nothing
// else of a module is exported.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "platform/credential_store.hpp"
#include "platform/login_window.hpp"
#include "platform/ui_fonts.hpp"
#include "platform/web_view.hpp"
#include "platform/window.hpp"

namespace brovik::platform::modules {

// The first number grows when a table changes in a way the sizes do not show.
inline constexpr std::uint32_t kAbi =
    2u + static_cast<std::uint32_t>(sizeof(WebViewSetup) + sizeof(LoginWindowOptions) + sizeof(WindowOptions));

// "--render-label" and "--yandex-auth": the web view over WebKitGTK.
struct WebView {
  std::uint32_t abi;
  Result<WebViewEnd, WebViewError> (*run_web_view)(const WebViewSetup& setup);
  Result<LoginWindowEnd, LoginWindowFailure> (*run_login_window)(
      const LoginWindowOptions& options, const std::function<NavigationVerdict(std::string_view uri)>& navigation);
};
inline constexpr const char* kWebViewEntry = "brovik_web_view_module";

// What the window module takes from the executable. Dear ImGui itself is the executable's
// (its screens draw with it, and there must be one context): the module's toolkit calls reach
// the executable's exported `Im*` symbols (window_module_exports.list).
struct WindowServices {
  Result<std::unique_ptr<ImFontAtlas>, std::string> (*build_fonts)(float scale, const AddFonts& more);
  std::optional<std::filesystem::path> first_frame_file;  // the measurement seam (test_seams.hpp)
};

// The main window: GLFW, OpenGL and the toolkit's GLFW and OpenGL 3 backends.
struct Window {
  std::uint32_t abi;
  Result<void, std::string> (*run_window)(const WindowOptions& options, const CreateApplication& create,
                                          const WindowServices& services);
};
inline constexpr const char* kWindowEntry = "brovik_window_module";

// "--printer-job": the printers over CUPS.
struct Printers {
  std::uint32_t abi;
  Result<std::vector<std::string>, int> (*installed_printers)();
  Result<void, int> (*print_pdf_job)(std::string_view printer, std::string_view pdf, std::uint16_t copies,
                                     std::string_view title);
};
inline constexpr const char* kPrintersEntry = "brovik_printers_module";

// The credential store over libsecret, which brings GLib, GIO and libgcrypt: only the window
// and the sign-in keep credentials.
struct Credentials {
  std::uint32_t abi;
  Result<std::optional<Secret>, CredentialFailure> (*read_credential)(const CredentialName& name);
  Result<void, CredentialFailure> (*write_credential)(const CredentialName& name, std::string_view label,
                                                      const Secret& text);
  Result<void, CredentialFailure> (*delete_credential)(const CredentialName& name);
};
inline constexpr const char* kCredentialsEntry = "brovik_credentials_module";

// The implementations, compiled into their modules only.
Result<WebViewEnd, WebViewError> run_web_view_gtk(const WebViewSetup& setup);
Result<LoginWindowEnd, LoginWindowFailure> run_login_window_gtk(
    const LoginWindowOptions& options, const std::function<NavigationVerdict(std::string_view uri)>& navigation);
Result<void, std::string> run_window_glfw(const WindowOptions& options, const CreateApplication& create,
                                          const WindowServices& services);
Result<std::vector<std::string>, int> installed_printers_cups();
Result<void, int> print_pdf_job_cups(std::string_view printer, std::string_view pdf, std::uint16_t copies,
                                     std::string_view title);
Result<std::optional<Secret>, CredentialFailure> read_credential_libsecret(const CredentialName& name);
Result<void, CredentialFailure> write_credential_libsecret(const CredentialName& name, std::string_view label,
                                                           const Secret& text);
Result<void, CredentialFailure> delete_credential_libsecret(const CredentialName& name);

}  // namespace brovik::platform::modules
