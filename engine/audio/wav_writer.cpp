/*
 * Converts float samples to 16-bit PCM and streams them to disk through a fixed buffer. Open
 * writes a provisional header, Write fills the buffer and calls Flush whenever it is full, and
 * Close flushes the rest before rewriting the header with the real size. Once a file is open, I/O
 * failures only set a shared flag, so the caller learns of them from Close's result.
 */
#include "engine/audio/wav_writer.h"

#include <cerrno>
#include <cmath>
#include <cstring>

namespace pulpline {

namespace {

void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// The 44-byte canonical header: RIFF, a 16-byte fmt chunk (PCM, mono, 16 bits), a data chunk.
void MakeHeader(uint8_t* h, int sampleRate, uint32_t dataBytes) {
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes, so 44 - 8 = 36 header bytes count along with
    // the data.
    Put32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    Put32(h + 16, 16);
    Put16(h + 20, 1);  // PCM
    Put16(h + 22, 1);  // channels
    Put32(h + 24, static_cast<uint32_t>(sampleRate));
    Put32(h + 28, static_cast<uint32_t>(sampleRate) * 2);  // bytes per second
    Put16(h + 32, 2);                                      // bytes per frame
    Put16(h + 34, 16);                                     // bits per sample
    std::memcpy(h + 36, "data", 4);
    Put32(h + 40, dataBytes);
}

}  // namespace

WavWriter::~WavWriter() { Close(); }

int16_t WavWriter::ToPcm(float sample) {
    // NaN would slip through both comparisons of the clamp below, so it becomes silence here, as
    // do infinities.
    if (!std::isfinite(sample)) return 0;
    const float s = sample < -1.0f ? -1.0f : sample > 1.0f ? 1.0f : sample;
    // Scaling by 32767 keeps both signs symmetric: -1 gives -32767, and 0.5 gives 16383.5, which
    // rounds to 16384.
    return static_cast<int16_t>(std::lround(s * 32767.0f));
}

bool WavWriter::Open(const std::string& path, int sampleRate, std::string& error) {
    Close();
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    written_ = 0;
    failed_ = false;
    pendingCount_ = 0;
    sampleRate_ = sampleRate;
    uint8_t header[44];
    MakeHeader(header, sampleRate, 0);
    if (std::fwrite(header, 1, sizeof header, file_) != sizeof header) failed_ = true;
    return true;
}

void WavWriter::Write(const float* samples, int count) {
    if (!file_) return;
    for (int i = 0; i < count; ++i) {
        pending_[pendingCount_++] = ToPcm(samples[i]);
        if (pendingCount_ == static_cast<int>(pending_.size())) Flush();
    }
    // Counts samples still waiting in the buffer too; Close flushes before it relies on this
    // total.
    written_ += count;
}

void WavWriter::Flush() {
    if (pendingCount_ == 0) return;
    // Little-endian on disk, whatever the machine.
    uint8_t bytes[sizeof(pending_)];
    for (int i = 0; i < pendingCount_; ++i) Put16(bytes + 2 * i, static_cast<uint16_t>(pending_[i]));
    const size_t n = static_cast<size_t>(pendingCount_) * 2;
    if (std::fwrite(bytes, 1, n, file_) != n) failed_ = true;
    pendingCount_ = 0;
}

bool WavWriter::Close() {
    if (!file_) return !failed_;
    Flush();
    // A WAV's sizes are 32-bit: past 4 GiB of data the header says as much as it can.
    const long long bytes = written_ * 2;
    // The cap leaves room for the 36 that MakeHeader adds: 0xFFFFFFD0 + 36 is 0xFFFFFFF4, which
    // still fits in 32 bits.
    const uint32_t dataBytes = bytes > 0xFFFFFFD0LL ? 0xFFFFFFD0u : static_cast<uint32_t>(bytes);
    uint8_t header[44];
    MakeHeader(header, sampleRate_, dataBytes);
    if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(header, 1, sizeof header, file_) != sizeof header)
        failed_ = true;
    // Buffered bytes may reach the disk only now, so a failed close counts as a failed write.
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}

}  // namespace pulpline
