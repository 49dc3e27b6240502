// InputRecord: a headless run's input written down, so the run can be played again exactly: where it
// began (the saved level id and number, the gift meter), its seed, screen and level set, and then the
// primary pointer (held or not, its position in pixels) and the keys held, frame by frame, one line
// per run of identical frames. Plain text:
//
//   pulpline-input 2
//   level 0 1              saved level id, shown level number
//   gift 0                 gift meter count
//   seed 1
//   screen 1080 1920       pixels
//   levels 3f9c0a1be2d4c577  digest of the level set (16 hex digits)
//   frames 5400            frames in the run
//   240 up 540 520         frames, pointer, x y (pixels, origin bottom-left)[, keys held, hex]
//   1 down 540 520
//   12 down 683 520
//   ...
//   end
//
// The pointer word is its state at the end of the frame: up, down, tap (pressed and released within
// the frame) or repress (released and pressed again within it), so every edge the game saw comes back.
//
// Parse refuses, with a line number, anything else: another format version, a missing or repeated
// header line, a malformed or out-of-range number, runs that add up to more frames than declared, and
// a file that stops before "end" (a recording cut short). This module is plain text handling with
// no engine objects (and the one escaping rule of engine/log), so a fuzzer can link it alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pulpline {

// Version 2's level set digest covers the tutorials and obstacle routes too; a version 1 recording is
// still read, and checked against the digest of its day.
inline constexpr int kInputRecordVersion = 2;
inline constexpr int kOldestInputRecordVersion = 1;
// A day of play at 60 frames a second: a recording that declares more is refused, so a file of a few
// lines cannot keep a replay running for days.
inline constexpr long long kMaxRecordFrames = 60LL * 60 * 60 * 24;
inline constexpr double kMaxRecordCoordinate = 1000000.0;  // pixels, either way

enum class PointerWord : uint8_t { Up, Down, Tap, Repress };

// Frames in a row with the same input.
struct InputRecordRun {
    long long frames = 1;
    PointerWord pointer = PointerWord::Up;
    float x = 0.0f, y = 0.0f;  // its position, pixels
    uint32_t keys = 0;         // bit k: KeyCode k held
};

struct InputRecord {
    int version = kInputRecordVersion;  // the format it was written in, and is written in again
    int levelId = 0;
    int levelNumber = 1;
    int giftProgress = 0;
    uint64_t seed = 1;
    int screenWidth = 1080, screenHeight = 1920;
    uint64_t levelSet = 0;
    long long frames = 0;
    std::vector<InputRecordRun> runs;

    // Appends one frame's input, joining it to the last run when it is the same.
    void Add(PointerWord pointer, float x, float y, uint32_t keys);
};

// Parses a record. False with one line, "line N: what was expected", in `error`.
bool ParseInputRecord(std::string_view text, InputRecord& out, std::string& error);
// The record as text; ParseInputRecord reads it back exactly (positions keep every bit).
std::string FormatInputRecord(const InputRecord& record);

}  // namespace pulpline
