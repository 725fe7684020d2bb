// The shipped launch scenes: the loader's brick row shows the start-up in its
// one frame without holding the level back, and the row fills over its time
// when a loader stays longer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "levels/game.h"
#include "levels/progress_keys.h"
#include "levels/splash_screen.h"
#include "platform/core/settings_store.h"
#include "platform/scene/scene_loader.h"
#include "platform/store/memory_store.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "support/fixture.h"
#include "support/temp_dir.h"

namespace bw::test {
namespace {

constexpr int kLoader = 1;

class LaunchScenes : public EngineFixture {
protected:
    LaunchScenes() : EngineFixture(BRICKWAY_ASSET_DIR) {
        installGame(*engine);
        engine->setStore(std::make_unique<MemoryStore>());
        EXPECT_FALSE(engine->scenes().loadBuildList());
    }
    int scene() const { return engine->scenes().activeIndex(); }
    // Each brick's alpha, 0 for one not shown.
    std::vector<float> row() {
        std::vector<float> out;
        const Node* bricks = world().find("Loader")->getComponent<LoadingBricks>()->bricks.get();
        for (const auto& b : bricks->children())
            out.push_back(b->activeSelf() ? b->getComponent<Image>()->color.a : 0.f);
        return out;
    }
};

TEST_F(LaunchScenes, TheLoaderShowsItsRowAndTheLevelInItsOneFrameAndOpensTheLevelInTheNext) {
    engine->store().write(keys::kLevel, 4);
    engine->store().write(keys::kLevelShow, 3);
    ASSERT_FALSE(engine->scenes().openNow(kLoader));
    frames(1);
    ASSERT_EQ(scene(), kLoader);
    const std::vector<float> r = row();
    ASSERT_EQ(r.size(), 8u);
    for (size_t i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(r[i], 1.f) << "brick " << i;
    EXPECT_GT(r[6], 0.f) << "the next brick is coming in";
    EXPECT_LT(r[6], 0.5f);
    EXPECT_EQ(r[7], 0.f);
    EXPECT_EQ(world().find("Label")->getComponent<Text>()->text, "Level 3") << "the number the player knows";
    frames(1);
    EXPECT_EQ(scene(), 4) << "the cue adds no frame to the start-up";
}

TEST_F(LaunchScenes, ALoaderThatStaysFillsItsRowOverItsTimeAndNoFurther) {
    // The cue without a loader beside it: nothing opens a level, as if the
    // level took long to open and the loader stayed on screen.
    TempDir dir{"brickway-loading-bricks"};
    const std::filesystem::path file = dir.path() / "cue.json";
    std::ofstream(file) << R"({"nodes": [
        {"name": "Loader", "components": [{"type": "LoadingBricks", "bricks": "Canvas/Bricks", "fillSeconds": 0.5}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [{"name": "Bricks", "children": [
            {"name": "B0", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
            {"name": "B1", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
            {"name": "B2", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
            {"name": "B3", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]}]}]})";
    auto e = engine->scenes().openFile(file);
    ASSERT_FALSE(e) << e->message();
    LoadingBricks* cue = world().find("Loader")->getComponent<LoadingBricks>();
    float last = 0.f;
    for (int f = 0; f < 20; ++f) {
        engine->frame(1.f / 60.f);
        EXPECT_GE(cue->progress(), last) << "never goes back";
        last = cue->progress();
    }
    EXPECT_LT(last, 1.f);
    frames(20);
    EXPECT_FLOAT_EQ(cue->progress(), 1.f) << "full after fillSeconds";
    for (float a : row()) EXPECT_FLOAT_EQ(a, 1.f);
    frames(30);
    EXPECT_FLOAT_EQ(cue->progress(), 1.f);
    cue->fillSeconds = 0.f;  // no time to fill over: full at once, not a division by zero
    frames(1);
    EXPECT_FLOAT_EQ(cue->progress(), 1.f);
}

}  // namespace
}  // namespace bw::test
