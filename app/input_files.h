// The runner's side of the input files: reading an input script, reading and writing an input
// record's file, and the digest that ties a recording to the level set it was made on. Both are read
// as every file from outside is (regular files only, bounded), and error messages show their names
// escaped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "backend/headless/input_record.h"
#include "backend/headless/scripted_input.h"
#include "game/core/level_file.h"

namespace pulpline {

// Larger recordings and input scripts are refused unread.
inline constexpr std::uintmax_t kMaxRecordFileBytes = 256u * 1024u * 1024u;
inline constexpr std::uintmax_t kMaxInputScriptBytes = 16u * 1024u * 1024u;

// False with a message naming the file when it cannot be read or is not a valid script.
bool ReadInputScriptFile(const std::string& file, std::vector<ScriptedEvent>& out, std::string& error);
// False with a message naming the file when it cannot be read or is not a valid recording.
bool ReadInputRecordFile(const std::string& file, InputRecord& out, std::string& error);
// Written atomically (WriteFileAtomically), so a run cut short or a power cut leaves no half file.
bool WriteInputRecordFile(const std::string& file, const InputRecord& record, std::string& error);
// Whether WriteInputRecordFile could write `file`, checked before a run so that a bad path is not
// found only at its end: the folder takes a new file and the name is not a folder. Leaves nothing.
bool CheckInputRecordFileWritable(const std::string& file, std::string& error);

// FNV-1a over every field of every level of the set, in id order (numbers by their bits), as a
// recording in format `recordVersion` holds it: version 1 left out the tutorials and routes.
uint64_t LevelSetDigest(const std::vector<LevelData>& levels, int recordVersion = kInputRecordVersion);

}  // namespace pulpline
