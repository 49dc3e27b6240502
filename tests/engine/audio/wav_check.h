// Reads back a 16-bit PCM WAV file field by field, so tests check what a player would see.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace pulpline::test {

// Holds what ReadWav found in a file: the header fields as stored and the samples decoded to 16
// bits. `ok` turns true only once a complete data chunk has been read after a format chunk;
// otherwise `error` says why, and fields read before the failure keep their values. The fields are
// not checked against each other, which is left to the tests.
struct WavFile {
    bool ok = false;
    std::string error;
    int format = 0, channels = 0, sampleRate = 0, byteRate = 0, blockAlign = 0, bits = 0;
    uint32_t riffSize = 0, dataSize = 0;
    size_t fileSize = 0;
    std::vector<int16_t> samples;
};

// The top byte is widened before its shift, since 0x80 or more would not fit a signed int. The
// bytes 44 AC 00 00 give 0xAC44, or 44,100.
inline uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
inline uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

inline WavFile ReadWav(const std::string& path) {
    WavFile w;
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    w.fileSize = b.size();
    // 44 bytes are the 12 of the RIFF header, 24 for a plain format chunk and 8 for the head of
    // the data chunk.
    if (b.size() < 44) {
        w.error = "shorter than a header";
        return w;
    }
    if (std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        w.error = "not RIFF/WAVE";
        return w;
    }
    w.riffSize = Le32(&b[4]);
    // Walk the chunks: fmt first, then data.
    size_t at = 12;
    bool haveFmt = false;
    while (at + 8 <= b.size()) {
        const uint32_t size = Le32(&b[at + 4]);
        if (std::memcmp(&b[at], "fmt ", 4) == 0 && size >= 16 && at + 8 + size <= b.size()) {
            const uint8_t* f = &b[at + 8];
            w.format = Le16(f);
            w.channels = Le16(f + 2);
            w.sampleRate = static_cast<int>(Le32(f + 4));
            w.byteRate = static_cast<int>(Le32(f + 8));
            w.blockAlign = Le16(f + 12);
            w.bits = Le16(f + 14);
            haveFmt = true;
        } else if (std::memcmp(&b[at], "data", 4) == 0) {
            w.dataSize = size;
            if (!haveFmt || at + 8 + size > b.size()) {
                w.error = "data chunk before fmt or past the end";
                return w;
            }
            w.samples.resize(size / 2);
            for (size_t i = 0; i < w.samples.size(); ++i)
                w.samples[i] = static_cast<int16_t>(Le16(&b[at + 8 + 2 * i]));
            w.ok = true;
            return w;
        }
        // Chunks start on even offsets, so an odd size is followed by a pad byte: size 5 moves on
        // by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    w.error = "no data chunk";
    return w;
}

}  // namespace pulpline::test
