#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include "base/secret.hpp"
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

// malloc_usable_size is what the block really holds (under a sanitizer, exactly what was asked
// for): a copy may have been written anywhere in it.
void free_wiped(void* block) {
  if (block == nullptr) return;
  wipe_bytes(block, malloc_usable_size(block));
  std::free(block);
}

void* realloc_wiped(void* block, std::size_t size) {
  if (block == nullptr) return std::malloc(size);
  const std::size_t held = malloc_usable_size(block);
  if (size <= held) return block;
  void* moved = std::malloc(size);
  if (moved == nullptr) return nullptr;  // as realloc: the old block stays the caller's, intact
  std::memcpy(moved, block, held);
  free_wiped(block);
  return moved;
}

}  // namespace brovik::platform
