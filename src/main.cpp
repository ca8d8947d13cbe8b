// Brovik Розница: one executable, the main window or one child job chosen by the first argument.
#include <cstdio>

int main() {
  // The window, the workers and the child jobs are not built yet.
  std::fputs("Brovik Розница: главное окно ещё не построено.\n", stderr);
  return 1;
}
