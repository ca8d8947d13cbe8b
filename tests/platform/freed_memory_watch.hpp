#pragma once
// Catches a secret left in freed memory as it is freed: while a watch lives, every heap block
// the process frees (realloc's old blocks included), on any thread and from any library, is
// searched for the watch's whole marker just before the allocator takes it back, and a block
// that still holds it is counted. It goes through the sanitizer's allocator hooks, so it
// watches in the sanitized builds only (`available`). It does not see memory still in use,
// memory freed after the watch ends, stacks, or a copy of which only a part is left.
#include <atomic>
#include <cstddef>
#include <cstring>
#include <random>
#include <string_view>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define BROVIK_WATCHES_FREES 1
// The sanitizers' allocator interface (its header is not installed with every compiler).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));
extern "C" std::size_t __sanitizer_get_allocated_size(const volatile void* p);
#endif

namespace brovik::testing {

namespace freed_memory {
// The marker lives here, in static storage, so that no heap copy of it is freed while watched.
inline char marker[48];
inline std::atomic<std::size_t> marker_size{0};  // 0: not watching
inline std::atomic<int> found{0};

#ifdef BROVIK_WATCHES_FREES
inline void on_malloc(const volatile void*, std::size_t) {}
inline void on_free(const volatile void* block) {
  const std::size_t n = marker_size.load(std::memory_order_acquire);
  if (n == 0 || block == nullptr) return;
  const void* bytes = const_cast<const void*>(block);
  if (memmem(bytes, __sanitizer_get_allocated_size(block), marker, n) != nullptr)
    found.fetch_add(1, std::memory_order_relaxed);
}
#endif
}  // namespace freed_memory

class FreedMemoryWatch {
 public:
  static bool available() {
#ifdef BROVIK_WATCHES_FREES
    // Hooks cannot be taken back: installed once, they look only while a watch lives.
    static const bool installed =
        __sanitizer_install_malloc_and_free_hooks(freed_memory::on_malloc, freed_memory::on_free) != 0;
    return installed;
#else
    return false;
#endif
  }

  // Watches for a marker of its own, random, which nothing else in the process can hold.
  FreedMemoryWatch() {
    static constexpr char kHex[] = "0123456789abcdef";
    static constexpr std::string_view kPrefix = "unwiped-";
    std::random_device random;
    std::memcpy(freed_memory::marker, kPrefix.data(), kPrefix.size());
    std::size_t n = kPrefix.size();
    while (n < sizeof freed_memory::marker) freed_memory::marker[n++] = kHex[random() % 16];
    freed_memory::found = 0;
    freed_memory::marker_size.store(n, std::memory_order_release);
  }
  ~FreedMemoryWatch() { freed_memory::marker_size.store(0, std::memory_order_release); }
  FreedMemoryWatch(const FreedMemoryWatch&) = delete;
  FreedMemoryWatch& operator=(const FreedMemoryWatch&) = delete;

  std::string_view marker() const { return {freed_memory::marker, sizeof freed_memory::marker}; }
  // Blocks freed so far with the marker in them.
  int blocks_found() const { return freed_memory::found.load(std::memory_order_relaxed); }
};

}  // namespace brovik::testing
