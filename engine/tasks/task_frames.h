// Where the coroutine frames of tasks live: a frame that ends is kept by its size and handed to the
// next task of that size, so once each size has been seen a running game starts tasks (a fruit's
// shake, a splash's fade) without going to the heap. Tasks run on the main thread only.
#pragma once

#include <cstddef>

namespace pulpline::task_frames {

void* Allocate(std::size_t size);
void Free(void* frame, std::size_t size) noexcept;

}  // namespace pulpline::task_frames
