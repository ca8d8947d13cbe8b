// The interfaces whose libraries live in the program's own modules (desktop_modules.hpp): each
// call loads its module beside the executable once and hands over to it.
#include <cerrno>
#include <string>

#include "platform/child_process.hpp"
#include "platform/credential_store.hpp"
#include "platform/desktop_modules.hpp"
#include "platform/dynamic_library.hpp"
#include "platform/printers.hpp"
#include "platform/test_seams.hpp"
#include "platform/texts.hpp"

namespace brovik::platform {
namespace {

// The module's table, or why it could not be had (for the window's "Error: " line and a
// debugger; the child jobs' parents see only their usual failure).
template <class Table>
Result<const Table*, std::string> load_module(const char* file, const char* entry) {
  auto program = own_executable();
  if (!program) return fail(std::string("the program's own path is unknown: ") + file);
  const auto path = program->parent_path() / file;
  auto library = DynamicLibrary::load_for_process(path);
  if (!library) return fail(std::move(library).error());
  using Entry = const Table* (*)();
  const auto get = reinterpret_cast<Entry>(library->symbol(entry));
  if (get == nullptr) return fail(path.string() + ": no " + entry);
  const Table* table = get();
  if (table == nullptr || table->abi != modules::kAbi) return fail(path.string() + ": a module of another build");
  // The library stays loaded when `library` goes (load_for_process), and its table with it.
  return table;
}

// Loaded by the first call of the process; every later call gets the same answer.
template <class Table>
const Result<const Table*, std::string>& module(const char* file, const char* entry) {
  static const Result<const Table*, std::string> loaded = load_module<Table>(file, entry);
  return loaded;
}

const Result<const modules::WebView*, std::string>& web_view_module() {
  return module<modules::WebView>(BROVIK_WEB_VIEW_MODULE, modules::kWebViewEntry);
}

const Result<const modules::Printers*, std::string>& printers_module() {
  return module<modules::Printers>(BROVIK_PRINTERS_MODULE, modules::kPrintersEntry);
}

const Result<const modules::Credentials*, std::string>& credentials_module() {
  return module<modules::Credentials>(BROVIK_CREDENTIALS_MODULE, modules::kCredentialsEntry);
}

}  // namespace

Result<WebViewEnd, WebViewError> run_web_view(const WebViewSetup& setup) {
  const auto& loaded = web_view_module();
  if (!loaded) return fail(WebViewError::NotBuilt);
  return (*loaded)->run_web_view(setup);
}

Result<LoginWindowEnd, LoginWindowFailure> run_login_window(
    const LoginWindowOptions& options, const std::function<NavigationVerdict(std::string_view uri)>& navigation) {
  const auto& loaded = web_view_module();
  if (!loaded) return fail(LoginWindowFailure::NoWebView);
  return (*loaded)->run_login_window(options, navigation);
}

Result<void, std::string> run_window(const WindowOptions& options, const CreateApplication& create) {
  const auto& loaded = module<modules::Window>(BROVIK_WINDOW_MODULE, modules::kWindowEntry);
  if (!loaded) return fail(std::string(text::window_failed) + loaded.error());
  return (*loaded)->run_window(options, create, {build_font_atlas, first_frame_file()});
}

Result<std::vector<std::string>, int> installed_printers() {
  const auto& loaded = printers_module();
  if (!loaded) return fail(ELIBACC);
  return (*loaded)->installed_printers();
}

Result<void, int> print_pdf_job(std::string_view printer, std::string_view pdf, std::uint16_t copies,
                                std::string_view title) {
  const auto& loaded = printers_module();
  if (!loaded) return fail(ELIBACC);
  return (*loaded)->print_pdf_job(printer, pdf, copies, title);
}

Result<std::optional<Secret>, CredentialFailure> read_credential(const CredentialName& name) {
  const auto& loaded = credentials_module();
  if (!loaded) return fail(CredentialFailure{CredentialFailure::kNoStoreModule});
  return (*loaded)->read_credential(name);
}

Result<void, CredentialFailure> write_credential(const CredentialName& name, std::string_view label,
                                                 const Secret& text) {
  const auto& loaded = credentials_module();
  if (!loaded) return fail(CredentialFailure{CredentialFailure::kNoStoreModule});
  return (*loaded)->write_credential(name, label, text);
}

Result<void, CredentialFailure> delete_credential(const CredentialName& name) {
  const auto& loaded = credentials_module();
  if (!loaded) return fail(CredentialFailure{CredentialFailure::kNoStoreModule});
  return (*loaded)->delete_credential(name);
}

}  // namespace brovik::platform
