#pragma once
// A real GL renderer on an offscreen surface, for tests that look at pixels.
// SDL's offscreen video driver gives an EGL pbuffer, so no display is needed;
// ES is pinned to 3.0 so nothing newer slips in. When no context can be made
// at all the test is skipped, not failed (a machine without Mesa).
//
// Under AddressSanitizer, leak checking is off while a GL test runs: Mesa
// keeps driver allocations it frees only when it unloads at exit, after the
// leak check, and they would be reported as ours. Tests without GL keep it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/node.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/gl/gl_surface.h"
#include "platform/services/device.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define BW_LSAN_OFF() __lsan_disable()
#define BW_LSAN_ON() __lsan_enable()
#else
#define BW_LSAN_OFF() (void)0
#define BW_LSAN_ON() (void)0
#endif

namespace bw::test {

/// An 8-bit RGB pixel.
struct Rgb {
    int r = 0, g = 0, b = 0;
    int luma() const { return (r * 30 + g * 59 + b * 11) / 100; }
};

inline std::ostream& operator<<(std::ostream& o, const Rgb& c) {
    return o << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

/// True when every channel of `a` is within `tolerance` of `b`.
inline bool near(Rgb a, Rgb b, int tolerance = 12) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

class GlFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 240;

    void SetUp() override {
        BW_LSAN_OFF();
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("MESA_GLES_VERSION_OVERRIDE", "3.0", 1);
        gl::GlSurfaceDef def;
        def.width = width;
        def.height = height;
        def.visible = false;
        def.vsync = false;
        std::string error;
        surface = gl::GlSurface::create(def, error);
        if (!surface) GTEST_SKIP() << "no GL context: " << error;
        EngineDef edef;
        edef.assetDir = assetDir;
        engine = std::make_unique<Engine>(edef);
        engine->log().capture(true);
        engine->log().setQuiet(true);
        // Test bodies read the game's single instances through this engine.
        scope = std::make_unique<ContextScope>(engine->context());
        const glm::ivec2 size = surface->drawableSize();
        HeadlessDeviceDef ddef;
        ddef.width = size.x;
        ddef.height = size.y;
        engine->setDevice(std::make_unique<HeadlessDevice>(ddef));
        GlRendererDef rdef;
        rdef.look.shadows = false;  // a test that wants them turns them on
        auto r = GlRenderer::create(std::move(rdef), error);
        ASSERT_TRUE(r) << error;
        renderer = r.get();
        engine->setRenderer(std::move(r));
    }

    void TearDown() override {
        // The renderer frees GL objects, so the engine ends before the context.
        scope.reset();
        engine.reset();
        surface.reset();
        BW_LSAN_ON();
    }

    /// A camera at `position` looking along +z (optionally pitched down by `pitch` degrees).
    Camera& camera(Vec3 position = Vec3(0.f), float pitch = 0.f) {
        Node& n = engine->world().createNode("Camera");
        n.setLocalPosition(position);
        n.setLocalRotation(eulerDegrees(Vec3(pitch, 0.f, 0.f)));
        Camera& c = n.addComponent<Camera>();
        c.backgroundColor = Color(0.2f, 0.3f, 0.5f, 1.f);
        return c;
    }

    /// Runs `n` frames and reads the picture of the last.
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) engine->frame(1.f / 60.f);
        picture = readFramebuffer(surface->drawableSize().x, surface->drawableSize().y);
    }

    /// The pixel `x` from the left and `y` from the top of the last picture.
    Rgb at(int x, int y) const {
        const size_t i = (size_t(y) * size_t(picture.width) + size_t(x)) * 3;
        return {picture.pixels[i], picture.pixels[i + 1], picture.pixels[i + 2]};
    }
    /// The pixel at a fraction of the picture's width and height (from the top-left).
    Rgb atFraction(float fx, float fy) const {
        return at(int(fx * float(picture.width)), int(fy * float(picture.height)));
    }

    // A test that wants another surface or its own assets sets these before SetUp.
    int width = kWidth, height = kHeight;
    std::filesystem::path assetDir;

    std::unique_ptr<gl::GlSurface> surface;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<ContextScope> scope;  // ends before the engine
    GlRenderer* renderer = nullptr;
    RgbImage picture;
};

}  // namespace bw::test
