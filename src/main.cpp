// Brovik Розница: one executable, the main window or one child job chosen by the first argument.
#include <cstdio>
#include <string_view>
#include <variant>

#include "api/yandex_login.hpp"
#include "app/look/assets.hpp"
#include "app/window/retail_window.hpp"
#include "app/window/start_texts.hpp"
#include "app/look/widgets.hpp"
#include "checkout/receipt_child.hpp"
#include "fiscal/fiscal_job.hpp"
#include "labels/render_child.hpp"
#include "media/photo_image.hpp"
#include "platform/child_kinds.hpp"
#include "platform/child_process.hpp"
#include "platform/heap.hpp"
#include "platform/test_seams.hpp"
#include "platform/window.hpp"
#include "printing/printer_job.hpp"
#include "single_instance/instance_guard.hpp"

namespace {

using brovik::platform::ChildKind;

// The receipt and fiscal jobs carry their outcome in their reply, whatever it is.
int receipt_job() {
  brovik::checkout::receipt_job_child_main();
  return 0;
}

int fiscal_job() {
  brovik::fiscal::fiscal_job_child_main();
  return 0;
}

// A child that failed before it could answer says why on standard error (which its parent
// discards) and ends with code 1.
int finish(const brovik::Result<int, brovik::SignInError>& ended) {
  if (ended) return *ended;
  const std::string_view text = ended.error().display();
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
  return 1;
}

// A job child that wrote its reply ends with code 0.
int finish(const brovik::Result<void, brovik::SignInError>& done) {
  if (done) return 0;
  return finish(brovik::Result<int, brovik::SignInError>(brovik::fail(done.error())));
}

struct ChildMode {
  ChildKind kind;  // its switch: child_mode_switch(kind)
  int (*run)();    // the process's exit code
};

// The switches, tried in this order against the whole first argument, byte for byte:
// "--receipt-job", "--fiscal-job", "--printer-job", "--render-label", "--yandex-auth".
constexpr ChildMode kChildModes[] = {
    {ChildKind::ReceiptJob, receipt_job},
    {ChildKind::FiscalJob, fiscal_job},
    {ChildKind::PrinterJob, [] { return finish(brovik::printing::printer_job_main()); }},
    {ChildKind::RenderLabel, [] { return finish(brovik::labels::render_label_child_main()); }},
    {ChildKind::YandexAuth, [] { return finish(brovik::api::yandex_auth_child_main()); }},
};

// A start of the main window that cannot go on says why on one line and ends with code 1.
int start_failure(std::string_view text) {
  std::fputs("Error: ", stderr);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
  return 1;
}

int main_window() {
  brovik::platform::keep_heap_lean();
  auto acquired = brovik::single_instance::acquire_single_instance();
  if (!acquired) return start_failure(acquired.error());
  // Another window runs: it has been asked to come forward, and this start ends quietly.
  if (std::holds_alternative<brovik::single_instance::AnotherInstance>(*acquired)) return 0;
  auto& guard = std::get<brovik::single_instance::InstanceGuard>(*acquired);

  const auto icon_bytes = brovik::app::icon_png();
  const auto icon = brovik::media::decode_photo(
      std::string_view(reinterpret_cast<const char*>(icon_bytes.data()), icon_bytes.size()));
  if (!icon) {
    guard.release();  // so that the next start is a first one again
    return start_failure(brovik::text::app_icon_not_loaded);
  }
  brovik::platform::WindowOptions options;
  options.title = std::string(brovik::text::app_name);
  // A desktop entry finds the running window by its class; the title is UTF-8 and translated.
  options.class_name = "brovik-retail";
  options.width = 1280;
  options.height = 820;
  options.min_width = 960;
  options.min_height = 640;
  options.icon = {static_cast<int>(icon->width), static_cast<int>(icon->height), icon->pixels};
  options.screen_fonts = brovik::app::add_screen_fonts;

  // The guard's state is held only until the window exists: from then on the listener reaches
  // the window through its UI context alone.
  auto create_app = [state = guard.state()](std::shared_ptr<brovik::platform::UiContext> ui) mutable {
    brovik::single_instance::set_activation_target(*state, ui);
    state.reset();
    return brovik::app::create_retail_window(std::move(ui));
  };
  const auto ran = brovik::platform::run_window(options, create_app);
  guard.release();
  if (!ran) return start_failure(ran.error());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Resolved once, before anything can move the executable.
  (void)brovik::platform::own_executable();
  // A test seam that names an address other than this machine's stops every mode here, before
  // anything could talk to the built-in address in its place.
  if (const auto refused = brovik::platform::refused_address_seam())
    return start_failure(brovik::platform::refused_seam_text(*refused));
  if (argc > 1) {
    const std::string_view first(argv[1]);
    for (const ChildMode& mode : kChildModes)
      if (first == brovik::platform::child_mode_switch(mode.kind)) return mode.run();
  }
  // No switch, or one that is not a child's: the main window.
  return main_window();
}
