// The window build's device. OpenAL Soft reads its configuration once per process, so each case
// runs in a child process of its own with a configuration made for it: no usable driver (a server,
// CI) or the "wave" driver, a device that writes what it plays to a file.
#ifdef PULPLINE_HAS_OPENAL

#include "backend/audio/openal_audio_backend.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

#include "engine/audio/audio.h"
#include "wav_check.h"

namespace pulpline {
namespace {

namespace fs = std::filesystem;

class OpenAlAudioBackendDeathTest : public ::testing::Test {
  protected:
    OpenAlAudioBackendDeathTest() {
        // Named after the process too: another build's run of the same test (a second worktree, the
        // sanitizer build beside the optimised one) must not share, or remove, its files.
        dir = fs::temp_directory_path() / (std::string("pulpline_openal_") +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                           "_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~OpenAlAudioBackendDeathTest() override { fs::remove_all(dir); }

    void UseConfig(const std::string& text) const {
        const fs::path conf = dir / "alsoft.conf";
        std::ofstream(conf) << text;
        setenv("ALSOFT_CONF", conf.c_str(), 1);
    }
    fs::path dir;
};

TEST_F(OpenAlAudioBackendDeathTest, WithoutADeviceOpenFailsAndPrintsNothing) {
    EXPECT_EXIT(
        {
            UseConfig("[general]\ndrivers=nonesuch\n");
            OpenAlAudioBackend device;
            std::exit(device.Open() ? 3 : 0);
        },
        testing::ExitedWithCode(0), testing::IsEmpty());
}

TEST_F(OpenAlAudioBackendDeathTest, TheMixReachesTheDeviceOnItsOwnClock) {
    const fs::path played = dir / "played.wav";
    EXPECT_EXIT(
        {
            UseConfig("[general]\ndrivers=wave\n[wave]\nfile=" + played.string() + "\n");
            Runtime rt;
            Audio& audio = rt.Service<Audio>();
            auto device = std::make_unique<OpenAlAudioBackend>();
            if (!device->Open()) std::exit(3);
            audio.SetBackend(std::move(device));
            audio.Play(SoundId::BombBlast);
            // No frames run: the device pulls by itself, four blocks at once, then one more as each
            // plays, so what it has pulled, less the queue, has been played (and written). A loaded
            // machine may take far longer than the 0.3 s asked for here; only never would be a fault.
            const long long played = 44100 * 3 / 10 + 4 * OpenAlAudioBackend::kBlockSamples;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (audio.samplesMixed() < played) {
                if (std::chrono::steady_clock::now() > deadline) std::exit(4);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            audio.SetBackend(nullptr);
            // Back on the game clock: one frame's worth per frame.
            rt.Frame(1.0f / 60.0f);
            audio.Update();
            std::exit(audio.samplesMixed() == 735 ? 0 : 5);
        },
        testing::ExitedWithCode(0), "");

    const test::WavFile f = test::ReadWav(played.string());
    ASSERT_TRUE(f.ok) << f.error;
    int loud = 0;
    for (int16_t s : f.samples) loud += s > 8000 || s < -8000 ? 1 : 0;
    EXPECT_GT(loud, 100);
}

}  // namespace
}  // namespace pulpline

#endif
