// Brovik Розница: one executable, the main window or one child job chosen by the first argument.
#include <cstdio>
#include <cstring>
#include <string_view>

#include "api/yandex_login.hpp"
#include "platform/child_process.hpp"

namespace {

// A child that failed before it could answer says why on standard error (which its parent
// discards) and ends with code 1.
int finish(const brovik::Result<int, brovik::SignInError>& ended) {
  if (ended) return *ended;
  const std::string_view text = ended.error().display();
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
  return 1;
}

struct Mode {
  std::string_view switch_text;
  int (*run)();
};

// The process modes, matched exactly against the first argument.
constexpr Mode kModes[] = {
    {"--yandex-auth", [] { return finish(brovik::api::yandex_auth_child_main()); }},
};

}  // namespace

int main(int argc, char** argv) {
  // Resolved once, before anything can move the executable.
  (void)brovik::platform::own_executable();
  if (argc > 1) {
    for (const Mode& mode : kModes)
      if (mode.switch_text == argv[1]) return mode.run();
  }
  // The window, the workers and the other child jobs are not built yet.
  std::fputs("Brovik Розница: главное окно ещё не построено.\n", stderr);
  return 1;
}
