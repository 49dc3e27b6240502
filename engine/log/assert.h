// PULPLINE_ASSERT(condition, message): a check of a programmer error (an index out of range, a call out
// of phase, a pool used wrongly), never of input from outside, which keeps its own clear messages. With
// PULPLINE_ASSERTS on (debug, the sanitizer build and every build that runs the tests) a false condition
// calls the assert handler, which by default prints the message with its place and aborts; with it off
// (release) the condition is not evaluated at all. Code keeps its own guard after an assert where it
// had one, so a release build or a handler that returns goes on as before.
#pragma once

namespace pulpline {

struct AssertFailure {
    const char* condition;  // the condition's source text
    const char* message;
    const char* file;
    int line;
};

using AssertHandler = void (*)(const AssertFailure& failure);

// Replaces the handler (null restores the default) and returns the one it replaced.
AssertHandler SetAssertHandler(AssertHandler handler);
// Reports a failed assert to the handler. Returns only when the handler does.
void AssertFailed(const char* condition, const char* message, const char* file, int line);

}  // namespace pulpline

#if PULPLINE_ASSERTS
#define PULPLINE_ASSERT(condition, message)                                                  \
    do {                                                                                     \
        if (!(condition)) ::pulpline::AssertFailed(#condition, message, __FILE__, __LINE__); \
    } while (false)
#else
// Not evaluated, but still compiled, so it cannot rot and its names count as used.
#define PULPLINE_ASSERT(condition, message) \
    do {                                    \
        (void)sizeof(!(condition));         \
        (void)sizeof(message);              \
    } while (false)
#endif
