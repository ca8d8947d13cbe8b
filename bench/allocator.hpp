#pragma once
// glibc gives the top of its heap back to the system whenever enough of it is free, and the
// next allocation takes it again as fresh pages. Which benchmark then pays those page faults
// depends on which blocks happen to sit on top (a peer's parser buffers pin it, a page of
// products does not), and on this machine they cost more than the parsing. The benchmarks keep
// what they free, so that every contestant runs on the same warm heap.
#include <malloc.h>

namespace brovik::bench {

inline const bool kFreedMemoryKept = [] {
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the largest glibc takes; also stops it moving by itself
  return true;
}();

}  // namespace brovik::bench
