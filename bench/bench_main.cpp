// The main of the benchmarks without a main of their own: they run in folders of the program's
// own (tests/support/own_home.hpp), made before any benchmark or fixture can open one.
#include "run_benchmarks.hpp"
#include "support/own_home.hpp"

int main(int argc, char** argv) {
  const brovik::testing::OwnHome home;
  return brovik::bench::run_benchmarks(argc, argv);
}
