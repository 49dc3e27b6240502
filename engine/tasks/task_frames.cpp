#include "engine/tasks/task_frames.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define PULPLINE_FRAMES_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PULPLINE_FRAMES_POISON 1
#endif
#endif
#ifdef PULPLINE_FRAMES_POISON
#include <sanitizer/asan_interface.h>
#endif

namespace pulpline::task_frames {
namespace {

constexpr std::size_t kStep = 64;          // frames are kept in sizes rounded up to this
constexpr std::size_t kLargest = 64 * 64;  // larger ones go to the heap and back every time
constexpr std::size_t kBatch = 64;         // frames of a size taken from the heap at once

struct Kept {
    Kept* next;
};
Kept* gKept[kLargest / kStep + 1] = {};

std::size_t SizeClass(std::size_t size) { return size ? (size + kStep - 1) / kStep : 1; }

// A kept frame is out of bounds to everyone but this file (a task touching its ended frame is caught).
void Hide(void* frame, std::size_t bytes) {
#ifdef PULPLINE_FRAMES_POISON
    ASAN_POISON_MEMORY_REGION(frame, bytes);
#else
    (void)frame, (void)bytes;
#endif
}
void Show(void* frame, std::size_t bytes) {
#ifdef PULPLINE_FRAMES_POISON
    ASAN_UNPOISON_MEMORY_REGION(frame, bytes);
#else
    (void)frame, (void)bytes;
#endif
}

}  // namespace

// Batches are never given back: what is kept stays reachable from gKept until the process ends.
void* Allocate(std::size_t size) {
    const std::size_t c = SizeClass(size);
    const std::size_t bytes = c * kStep;
    if (bytes > kLargest) return ::operator new(size);
    if (Kept* k = gKept[c]) {
        Show(k, bytes);
        gKept[c] = k->next;
        return k;
    }
    // None kept: a batch at once, as tasks of one kind start in numbers (every fruit a squeeze shakes).
    char* batch = static_cast<char*>(::operator new(bytes* kBatch));
    for (std::size_t i = 1; i < kBatch; ++i) Free(batch + i * bytes, bytes);
    return batch;
}

void Free(void* frame, std::size_t size) noexcept {
    if (!frame) return;
    const std::size_t c = SizeClass(size);
    if (c * kStep > kLargest) {
        ::operator delete(frame);
        return;
    }
    Kept* k = static_cast<Kept*>(frame);
    k->next = gKept[c];
    gKept[c] = k;
    Hide(static_cast<char*>(frame) + sizeof(Kept), c * kStep - sizeof(Kept));
}

}  // namespace pulpline::task_frames
