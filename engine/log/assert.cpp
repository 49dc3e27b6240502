/*
 * Holds one process-wide handler and passes each failed assert to it, starting with one that
 * prints and aborts.
 */
#include "engine/log/assert.h"

#include <cstdio>
#include <cstdlib>

namespace pulpline {

namespace {

void PrintAndAbort(const AssertFailure& f) {
    std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", f.file, f.line, f.message, f.condition);
    std::fflush(stderr);
    std::abort();
}

AssertHandler g_handler = &PrintAndAbort;

}  // namespace

AssertHandler SetAssertHandler(AssertHandler handler) {
    const AssertHandler previous = g_handler;
    // Null is swapped for the default, so AssertFailed can call g_handler without a check.
    g_handler = handler ? handler : &PrintAndAbort;
    return previous;
}

void AssertFailed(const char* condition, const char* message, const char* file, int line) {
    g_handler({condition, message, file, line});
}

}  // namespace pulpline
