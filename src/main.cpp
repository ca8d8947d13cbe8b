// Brovik Розница: one executable, the main window or one child job chosen by the first argument.
#include <cstdio>
#include <string_view>

#include "checkout/receipt_child.hpp"
#include "platform/child_kinds.hpp"
#include "platform/child_process.hpp"

namespace {

using brovik::platform::ChildKind;

struct ChildMode {
  ChildKind kind;  // its switch: child_mode_switch(kind)
  int (*run)();    // the process's exit code
};

// The receipt and fiscal jobs carry their outcome in their reply, whatever it is.
int receipt_job() {
  brovik::checkout::receipt_job_child_main();
  return 0;
}

// The switches, tried in this order against the whole first argument, byte for byte:
// "--receipt-job", "--fiscal-job", "--printer-job", "--render-label", "--yandex-auth". Each
// child job adds its line here as it is built.
constexpr ChildMode kChildModes[] = {
    {ChildKind::ReceiptJob, receipt_job},
};

}  // namespace

int main(int argc, char** argv) {
  // Kept from the first call, before anything could replace the file the process runs from.
  (void)brovik::platform::own_executable();
  if (argc >= 2) {
    const std::string_view first(argv[1]);
    for (const ChildMode& mode : kChildModes)
      if (first == brovik::platform::child_mode_switch(mode.kind)) return mode.run();
  }
  // The window, the workers and the other child jobs are not built yet.
  std::fputs("Brovik Розница: главное окно ещё не построено.\n", stderr);
  return 1;
}
