/*
 * Replaces the program's global operator new and delete so that each allocation bumps one shared
 * counter, which a benchmark reads before and after its timed loop. Every form of new goes through
 * one of the two counted helpers, and every form of delete passes the pointer to std::free, which
 * releases memory from both malloc and aligned_alloc.
 */
#pragma once
// Every allocation through operator new counted, for a benchmark that reports what a frame
// allocates. Included by exactly one source of a benchmark program: it replaces the program's
// global operator new and delete.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {
// Relaxed ordering is enough here, because only the total is read, and it is read after the
// counted work.
std::atomic<std::uint64_t> g_allocations{0};

void* counted(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  // A zero-size request asks for one byte, because malloc(0) may return null, which the next line
  // would report as bad_alloc.
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* counted(std::size_t size, std::align_val_t align) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  const auto a = static_cast<std::size_t>(align);
  // aligned_alloc needs the size rounded up to a multiple of the alignment: size 10 with alignment
  // 16 becomes 16, and size 0 becomes 16.
  void* p = std::aligned_alloc(a, size == 0 ? a : (size + a - 1) / a * a);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
}  // namespace

void* operator new(std::size_t size) { return counted(size); }
void* operator new[](std::size_t size) { return counted(size); }
void* operator new(std::size_t size, std::align_val_t a) { return counted(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return counted(size, a); }
// The nothrow forms turn the helper's bad_alloc into a null return; the allocation is counted
// either way.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return counted(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return counted(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
