#pragma once
// Heap allocations of the benchmark process, counted by the global allocation functions in alloc_counter.cpp.
#include <cstdint>

namespace bench {
uint64_t Allocations();
}  // namespace bench
