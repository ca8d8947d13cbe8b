#include <malloc.h>

#include "platform/heap.hpp"

namespace brovik::platform {

namespace {
constexpr int kHeapMmapFrom = 128 * 1024;  // glibc's own starting value, held
constexpr int kHeapTopKept = 1024 * 1024;
}  // namespace

// Setting either limit also stops glibc from moving them by itself.
void keep_heap_lean() {
  (void)mallopt(M_MMAP_THRESHOLD, kHeapMmapFrom);
  (void)mallopt(M_TRIM_THRESHOLD, kHeapTopKept);
}

// malloc_trim gives back the top of the main heap and every whole free page inside the heaps
// of all threads; the tops of the threads' heaps go back as they are freed (keep_heap_lean).
void release_free_heap() { (void)malloc_trim(0); }

}  // namespace brovik::platform
