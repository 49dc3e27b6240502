#include "backend/gl/window_runner.h"

#include <cstdio>

namespace pulpline::gl {

int RunWindow(Runtime&, const WindowOptions&) {
    std::fprintf(stderr, "pulpline: the window backend is not built yet; run with --headless\n");
    return 1;
}

}  // namespace pulpline::gl
