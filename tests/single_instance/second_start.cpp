// A start of the workstation as far as the single-instance guard: prints "first", "second" or
// "error <text>" and ends, releasing a guard it got. The tests run it beside their own guard,
// as a second program started by the user would run.
#include <cstdio>
#include <variant>

#include "single_instance/instance_guard.hpp"

int main() {
  auto acquired = brovik::single_instance::acquire_single_instance();
  if (!acquired) {
    std::printf("error %s\n", acquired.error().c_str());
    return 1;
  }
  std::puts(std::holds_alternative<brovik::single_instance::InstanceGuard>(*acquired) ? "first" : "second");
  return 0;
}
