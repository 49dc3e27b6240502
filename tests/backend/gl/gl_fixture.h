// Window-test fixture: a hidden GLES 3 window, the renderer and a runtime to build small known scenes in.
// Frames are drawn offscreen at a chosen size and read back as pixels (origin bottom-left, as the
// screen and the pointer count). Without a display the tests skip; scripts/test gives them Xvfb.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "backend/gl/draw_list.h"
#include "backend/gl/font.h"
#include "backend/gl/gl_renderer.h"
#include "backend/gl/gl_window.h"
#include "backend/gl/image_file.h"
#include "engine/math/color.h"
#include "engine/ui/portrait_column.h"
#include "tests/support/recorder.h"

namespace pulpline::gl::test {

// The GL driver is loaded and unloaded behind our back; its own start-up allocations then show in the
// leak report as an unknown module that no suppression can name. Pinning every library that is loaded
// once the context exists keeps the driver named (and suppressed) until the process ends.
inline void PinLoadedLibraries() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && *info->dlpi_name)
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

struct Rgb {
    int r = 0, g = 0, b = 0;
};

class GlSceneTest : public pulpline::test::RuntimeTest {
  protected:
    void SetUp() override {
        std::string error;
        WindowConfig config;
        config.width = 64;
        config.height = 64;
        config.visible = false;
        config.vsync = false;
        if (!window_.Open(config, error)) GTEST_SKIP() << "no display for the window tests: " << error;
        PinLoadedLibraries();
        font_ = Font::Shared();
        ASSERT_TRUE(font_) << "DejaVu Sans is missing (scripts/setup installs fonts-dejavu-core)";
        ASSERT_TRUE(renderer_.Init(font_, error)) << error;
    }
    void TearDown() override {
        renderer_.Shutdown();
        window_.Close();
    }

    // Steps the runtime one frame at a width x height screen and draws it.
    void Render(int width = 160, int height = 240) {
        rt.SetScreenSize(width, height);
        Step();
        builder_.Build(rt, width, height, font_, list_);
        renderer_.Render(list_, false);
        ASSERT_TRUE(renderer_.ReadPixels(pixels_, width_, height_));
        if (const char* dir = std::getenv("PULPLINE_SHOT_DIR"); dir && *dir) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            WritePng(std::string(dir) + "/" + info->test_suite_name() + "." + info->name() + ".png", pixels_,
                     width_, height_);
        }
    }
    // Steps the runtime one frame in a window of width x height pixels, whose screen is its portrait
    // column, and draws it as the window does.
    void RenderWindow(int width, int height) {
        const ScreenColumn column = PortraitColumn(width, height);
        rt.SetScreenSize(column.width, column.height);
        Step();
        builder_.BuildWindow(rt, width, height, font_, list_);
        renderer_.Render(list_, false);
        ASSERT_TRUE(renderer_.ReadPixels(pixels_, width_, height_));
    }
    // Pixel at (x, y) from the bottom-left.
    Rgb At(int x, int y) const {
        const size_t i = (static_cast<size_t>(height_ - 1 - y) * width_ + x) * 4;
        return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
    }
    static int Distance(Rgb a, Rgb b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    }
    static Rgb ToRgb(Color c) {
        return {static_cast<int>(c.r * 255.0f + 0.5f), static_cast<int>(c.g * 255.0f + 0.5f),
                static_cast<int>(c.b * 255.0f + 0.5f)};
    }
    static int Brightness(Rgb c) { return c.r + c.g + c.b; }

    GlWindow window_;
    GlRenderer renderer_;
    DrawListBuilder builder_;
    DrawList list_;
    const Font* font_ = nullptr;
    std::vector<uint8_t> pixels_;
    int width_ = 0, height_ = 0;
};

}  // namespace pulpline::gl::test
