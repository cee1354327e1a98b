/*
 * Routes plain new and delete through malloc and free, adding to one process-wide count that is
 * never reset, so callers subtract two readings.
 */
#include "bench/alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace bench {
namespace alloc_counter_detail {
std::atomic<uint64_t> g_allocations{0};
}
uint64_t Allocations() { return alloc_counter_detail::g_allocations.load(std::memory_order_relaxed); }
}  // namespace bench

// Replacements of the global allocation functions that count every allocation.
void* operator new(std::size_t n) {
  bench::alloc_counter_detail::g_allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would throw here as if memory had run out, so 0 bytes becomes
  // 1.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Counted once, inside the scalar form.
void* operator new[](std::size_t n) { return ::operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
