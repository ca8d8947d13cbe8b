#include "platform/heap.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/freed_memory_watch.hpp"

namespace brovik::platform {
namespace {

using testing::FreedMemoryWatch;

// A block holding a secret given back to the heap by the wiping functions, and by the C
// library's own as the control that shows the watch seeing such a block.
TEST(WipedHeap, ABlockFreedOrMovedLeavesNoCopyInFreedMemory) {
  if (!FreedMemoryWatch::available()) GTEST_SKIP() << "freed blocks are watched through the sanitizer's allocator";
  struct Case {
    std::string_view name;
    void* (*release)(void* block);  // gives the block back or moves it; returns what is still held
    int found;
  };
  const Case cases[] = {
      {"freed, wiped", [](void* b) -> void* { free_wiped(b); return nullptr; }, 0},
      {"grown, wiped", [](void* b) { return realloc_wiped(b, 4096); }, 0},
      {"shrunk, wiped", [](void* b) { return realloc_wiped(b, 8); }, 0},
      {"freed by the C library", [](void* b) -> void* { std::free(b); return nullptr; }, 1},
      {"grown by the C library", [](void* b) { return std::realloc(b, 4096); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreedMemoryWatch watch;
    auto* block = static_cast<char*>(std::malloc(100));
    ASSERT_NE(block, nullptr);
    // In the last bytes, so that a wipe that stops short leaves it.
    std::memcpy(block + 100 - watch.marker().size(), watch.marker().data(), watch.marker().size());
    void* held = c.release(block);
    EXPECT_EQ(watch.blocks_found(), c.found);
    free_wiped(held);
  }
}

TEST(WipedHeap, AMovedBlockKeepsItsContentsAndTakesItsNewSize) {
  struct Case {
    std::string_view name;
    std::size_t from, to;
  };
  const Case cases[] = {
      {"grown", 40, 5000},
      {"shrunk", 5000, 16},
      {"none before", 0, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* block = c.from == 0 ? nullptr : static_cast<unsigned char*>(std::malloc(c.from));
    for (std::size_t i = 0; i < c.from; ++i) block[i] = static_cast<unsigned char>(i % 251 + 1);
    auto* moved = static_cast<unsigned char*>(realloc_wiped(block, c.to));
    ASSERT_NE(moved, nullptr);
    for (std::size_t i = 0; i < std::min(c.from, c.to); ++i) ASSERT_EQ(moved[i], i % 251 + 1) << i;
    // The whole new size is the caller's (a sanitizer stops the test on a byte that is not).
    std::memset(moved, 0x5a, c.to);
    free_wiped(moved);
  }
}

}  // namespace
}  // namespace brovik::platform
