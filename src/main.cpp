// Brovik Розница: one executable, the main window or one child job chosen by the first argument.
#include <cstdio>
#include <string_view>

#include "api/yandex_login.hpp"
#include "checkout/receipt_child.hpp"
#include "labels/render_child.hpp"
#include "platform/child_kinds.hpp"
#include "platform/child_process.hpp"
#include "printing/printer_job.hpp"

namespace {

using brovik::platform::ChildKind;

// The receipt and fiscal jobs carry their outcome in their reply, whatever it is.
int receipt_job() {
  brovik::checkout::receipt_job_child_main();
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
// "--receipt-job", "--fiscal-job", "--printer-job", "--render-label", "--yandex-auth". Each
// child job takes its place here as it is built.
constexpr ChildMode kChildModes[] = {
    {ChildKind::ReceiptJob, receipt_job},
    {ChildKind::PrinterJob, [] { return finish(brovik::printing::printer_job_main()); }},
    {ChildKind::RenderLabel, [] { return finish(brovik::labels::render_label_child_main()); }},
    {ChildKind::YandexAuth, [] { return finish(brovik::api::yandex_auth_child_main()); }},
};

}  // namespace

int main(int argc, char** argv) {
  // Resolved once, before anything can move the executable.
  (void)brovik::platform::own_executable();
  if (argc > 1) {
    const std::string_view first(argv[1]);
    for (const ChildMode& mode : kChildModes)
      if (first == brovik::platform::child_mode_switch(mode.kind)) return mode.run();
  }
  // The window, the workers and the other child jobs are not built yet.
  std::fputs("Brovik Розница: главное окно ещё не построено.\n", stderr);
  return 1;
}
