// Start-up: the splash's fade and its delayed load, and the loader opening the
// stored level, on a small build list of their own.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "levels/game.h"
#include "levels/progress_keys.h"
#include "levels/splash_screen.h"
#include "platform/core/settings_store.h"
#include "platform/services/ads.h"
#include "platform/store/memory_store.h"
#include "platform/ui/image.h"
#include "support/fixture.h"
#include "support/temp_dir.h"

namespace bw::test {
namespace {

// Base-from-member: the folder must exist before the engine that reads it.
struct StartupFolder {
    TempDir assets{"brickway-startup"};
};

// Build list: 0 splash, 1 loader, 2 … 7 six levels.
constexpr int kLastLevel = 7;

// The order of the bases matters: they are constructed left to right, so assets is ready when its
// path goes to EngineFixture, and destroyed in reverse, so the engine is gone before its folder.
class Startup : public StartupFolder, public EngineFixture {
protected:
    Startup() : EngineFixture(assets.path()) {
        // The scene files below name SplashScreen and levelloader by type, so the types are
        // registered before a test opens a scene.
        registerGameTypes(engine->types());
        std::filesystem::create_directories(assets.path() / "scenes");
        write("splash", R"({"nodes": [
            {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
                {"name": "Fade", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]},
            {"name": "Splash", "components": [{"type": "SplashScreen", "imageFade": "Canvas/Fade"}]}]})");
        write("loader", R"({"nodes": [{"name": "Loader", "components": [{"type": "levelloader"}]}]})");
        write("level", R"({"nodes": [{"name": "Level"}]})");
        std::vector<std::string> build = {"splash", "loader"};
        // Indices 2 to 7 share one file, so only the active index tells which level has opened.
        for (int i = 2; i <= kLastLevel; ++i) build.push_back("level");
        engine->scenes().setBuildList(build);
    }
    // The stream is a temporary: it closes, and so flushes, at the end of the statement, before a
    // scene is opened. The scenes folder must already exist, as a failed open would go unnoticed
    // here.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(assets.path() / "scenes" / (name + ".json")) << text;
    }
    // Valid only while the splash is open: the lookups are not checked for null, and the other
    // scenes here have no Canvas.
    float alpha() { return world().find("Canvas")->findPath("Fade")->getComponent<Image>()->color.a; }
    int scene() const { return engine->scenes().activeIndex(); }
};

TEST_F(Startup, At60FpsTheFadeStepsDownByAHundredAndTwentiethAndNeverGoesBelowZero) {
    ASSERT_FALSE(engine->scenes().openNow(0));
    std::vector<float> set;  // the alpha after each frame, while it changes
    // No alpha equals -1, so the first frame's value is always recorded.
    float last = -1.f;
    // 200 frames are about 3.3 s: enough for the two-second fade, too short to reach the load at 4
    // s.
    for (int f = 0; f < 200 && scene() == 0; ++f) {
        engine->frame(1.f / 60.f);
        if (alpha() != last) set.push_back(last = alpha());
    }
    ASSERT_GE(set.size(), 3u);
    EXPECT_FLOAT_EQ(set[0], 1.f) << "set in the frame the routine starts";
    EXPECT_NEAR(set[1], 0.9917f, 1e-3f);
    EXPECT_NEAR(set[2], 0.9833f, 1e-3f);
    // The starting 1 plus 120 steps of 1/120 makes 121 values; one either way allows for float
    // rounding at the last step.
    EXPECT_NEAR(double(set.size()), 121.0, 1.0) << "about 120 frames of fade";
    for (float a : set) EXPECT_GE(a, 0.f);
    EXPECT_LT(set.back(), 0.01f);
    EXPECT_EQ(scene(), 0) << "the fade is over long before the load";
    // Casting to a reference throws if the engine's ads are of another type, which fails the test.
    auto& ads = dynamic_cast<OfflineAds&>(engine->ads());
    EXPECT_EQ(ads.consent(), std::optional<bool>(true)) << "consent granted at creation";
    EXPECT_TRUE(ads.initialized());
}

TEST_F(Startup, AFirstFrameOverTwoSecondsEndsTheFadeAtFullAlphaAndTheLoadStillWaitsForFour) {
    ASSERT_FALSE(engine->scenes().openNow(0));
    engine->frame(1.f / 60.f);  // the start step: alpha 1
    const double started = engine->time().time();
    EXPECT_FLOAT_EQ(alpha(), 1.f);
    engine->frame(2.5f);  // one long frame: 1 − 2.5 × 0.5 is below zero, so nothing more is set
    EXPECT_FLOAT_EQ(alpha(), 1.f);
    std::optional<double> opened;
    // The long frame has used 2.5 s, so about 90 frames remain; the limit of 400 turns a load that
    // never comes into a failure, not a hang.
    for (int f = 0; f < 400 && !opened; ++f) {
        engine->frame(1.f / 60.f);
        // This frame may have opened the loader, where alpha() would have no Canvas to read.
        if (scene() == 0) {
            EXPECT_FLOAT_EQ(alpha(), 1.f) << "the image keeps its last alpha";
        }
        if (scene() != 0) opened = engine->time().time();
    }
    ASSERT_TRUE(opened);
    // The request falls in the frame that passes 4 s; the scene opens at the start of the next.
    EXPECT_NEAR(*opened - started, 4.0, 2.5 / 60.0);
}

TEST_F(Startup, TheLoaderOpensFourSecondsOfGameTimeAfterTheSplashStarts) {
    ASSERT_FALSE(engine->scenes().openNow(0));
    engine->frame(1.f / 60.f);
    const double started = engine->time().time();
    int frames = 0;
    while (scene() == 0 && frames < 400) {
        engine->frame(1.f / 60.f);
        ++frames;
    }
    EXPECT_EQ(scene(), 1) << "the loader comes first";
    EXPECT_NEAR(engine->time().time() - started, 4.0, 2.5 / 60.0);
    // The loader needs two frames: one to choose the level, the next to open it.
    engine->frame(1.f / 60.f);
    engine->frame(1.f / 60.f);
    EXPECT_EQ(scene(), keys::kLevelFallback) << "and opens the first level on a first launch";
}

TEST_F(Startup, TheLoaderOpensTheStoredLevelOrTheFirstOneForAnIndexThatIsNoLevel) {
    const struct {
        const char* what;
        std::optional<int32_t> stored;
        int opens;
    } cases[] = {
        {"nothing stored", std::nullopt, 2},
        {"a level in range", 5, 5},
        {"the last level", kLastLevel, kLastLevel},
        {"1, the loader itself, would loop", 1, 2},
        {"0, the splash", 0, 2},
        {"past the last level", kLastLevel + 1, 2},
        {"far past it", 1 << 30, 2},
        {"negative", -3, 2},
    };
    for (const auto& c : cases) {
        // A fresh store for each case keeps an earlier case's level from leaking in, whatever
        // their order.
        engine->setStore(std::make_unique<MemoryStore>());
        if (c.stored) engine->store().write(keys::kLevel, *c.stored);
        ASSERT_FALSE(engine->scenes().openNow(1));
        engine->frame(1.f / 60.f);
        // Looked up anew and read before the next frame, which replaces the loader's scene.
        const levelloader* loader = world().find("Loader")->getComponent<levelloader>();
        EXPECT_EQ(loader->levelno, c.opens) << c.what;
        engine->frame(1.f / 60.f);
        EXPECT_EQ(scene(), c.opens) << c.what;
        // The index alone could change without the scene's nodes; this shows the level file was
        // really loaded.
        EXPECT_NE(world().find("Level"), nullptr) << c.what;
    }
}

}  // namespace
}  // namespace bw::test
