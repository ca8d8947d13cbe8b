// The main of the benchmarks without a main of their own: they run in folders of the program's
// own (tests/support/own_home.hpp), made before any benchmark or fixture can open one.
#include <benchmark/benchmark.h>

#include "support/own_home.hpp"

int main(int argc, char** argv) {
  const brovik::testing::OwnHome home;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // A filter that matches nothing ran nothing: that is no success.
  const bool ran = benchmark::RunSpecifiedBenchmarks() > 0;
  benchmark::Shutdown();
  return ran ? 0 : 1;
}
