#pragma once
// The benchmarks a program's arguments choose, run as Google Benchmark's own main runs them;
// the mains call it once their folders (and a display, where one is needed) are there.
#include <benchmark/benchmark.h>

namespace brovik::bench {

inline int run_benchmarks(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // A filter that matches nothing ran nothing: that is no success.
  const bool ran = benchmark::RunSpecifiedBenchmarks() > 0;
  benchmark::Shutdown();
  return ran ? 0 : 1;
}

}  // namespace brovik::bench
