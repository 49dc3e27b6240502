// Heap allocations counted while a benchmark asks for it: the global operator new is replaced in
// alloc_counter.cpp, so only code between CountAllocations(true) and CountAllocations(false) counts.
#pragma once

#include <cstddef>

namespace pulpline::bench {

void CountAllocations(bool on);
long long AllocationCount();

// For libraries with their own allocator hooks (Bullet), so their allocations count too.
void* CountedAlloc(std::size_t size);
void CountedFree(void* p) noexcept;

}  // namespace pulpline::bench
