/*
 * Replaces the program's global operator new and delete so that heap allocations can be counted
 * over a chosen stretch. The new forms go through CountedAlloc or CountedAlignedAlloc, which add
 * to one shared total while counting is on, and the delete forms end in CountedFree, which counts
 * nothing. Direct malloc calls bypass the count.
 */
#include "bench/alloc_counter.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace pulpline::bench {
namespace {
// Both are constant-initialized, so allocations made by static constructors before main already
// find them valid.
bool gCounting = false;
long long gAllocs = 0;

void* CountedAlignedAlloc(std::size_t size, std::size_t align) {
    if (gCounting) ++gAllocs;
    // aligned_alloc wants a multiple of the alignment, so the size is rounded up: 100 bytes at 64
    // become 163 / 64 * 64 = 128, and 0 bytes become 64.
    return std::aligned_alloc(align, (std::max<std::size_t>(size, 1) + align - 1) / align * align);
}
}  // namespace

// Switching never resets the total, so a measurement is the difference between two readings.
void CountAllocations(bool on) { gCounting = on; }
long long AllocationCount() { return gAllocs; }

void* CountedAlloc(std::size_t size) {
    if (gCounting) ++gAllocs;
    // malloc(0) may return null, which the throwing forms would take for exhausted memory.
    return std::malloc(size ? size : 1);
}
// Out of line, so the compiler does not see free() meeting memory from operator new.
[[gnu::noinline]] void CountedFree(void* p) noexcept { std::free(p); }

}  // namespace pulpline::bench

using pulpline::bench::CountedAlloc;
using pulpline::bench::CountedFree;

void* operator new(std::size_t size) {
    if (void* p = CountedAlloc(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = CountedAlloc(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t align) {
    if (void* p = pulpline::bench::CountedAlignedAlloc(size, static_cast<std::size_t>(align))) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) {
    if (void* p = pulpline::bench::CountedAlignedAlloc(size, static_cast<std::size_t>(align))) return p;
    throw std::bad_alloc();
}
// The non-throwing forms too (std::stable_sort's buffer uses them): every operator new of the program
// must meet the operator delete here, or the sanitizers see memory freed by the wrong hand.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return CountedAlloc(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return CountedAlloc(size); }
// Failure comes back as null here, since noexcept rules out bad_alloc.
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return pulpline::bench::CountedAlignedAlloc(size, static_cast<std::size_t>(align));
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return pulpline::bench::CountedAlignedAlloc(size, static_cast<std::size_t>(align));
}
void operator delete(void* p, const std::nothrow_t&) noexcept { CountedFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { CountedFree(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { CountedFree(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { CountedFree(p); }
void operator delete(void* p) noexcept { CountedFree(p); }
void operator delete[](void* p) noexcept { CountedFree(p); }
void operator delete(void* p, std::size_t) noexcept { CountedFree(p); }
void operator delete[](void* p, std::size_t) noexcept { CountedFree(p); }
// Memory from aligned_alloc is released by plain free, so size and alignment can be ignored.
void operator delete(void* p, std::align_val_t) noexcept { CountedFree(p); }
void operator delete[](void* p, std::align_val_t) noexcept { CountedFree(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { CountedFree(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { CountedFree(p); }
