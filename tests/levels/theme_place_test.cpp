// The place around the track follows the theme the level manager turned to:
// one set of props shows, and the race camera's sky is that theme's.
#include "levels/theme_place.h"

#include "levels/game_manager.h"
#include "platform/core/node.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "support/shipped_level.h"

namespace bw::test {
namespace {

class Places : public ShippedLevel {
protected:
    Node& places() {
        for (const auto& r : world().roots())
            if (r->name() == "Places") return *r;
        throw std::runtime_error("no Places root");
    }
    int shown() {
        int which = -1, count = 0;
        for (int i = 0; i < places().childCount(); ++i)
            if (places().child(i)->activeSelf()) which = i, ++count;
        return count == 1 ? which : -1;
    }
};

TEST_P(Places, OnePlacePerThemeShowsTheLevelManagersThemeAndItsSky) {
    ThemePlace& place = *places().getComponent<ThemePlace>();
    ASSERT_EQ(places().childCount(), 6);
    ASSERT_EQ(place.skies.size(), 6u);
    ASSERT_TRUE(place.sky);
    EXPECT_EQ(shown(), GameManager::Instance->matNo);
    EXPECT_EQ(place.sky->backgroundColor, place.skies[size_t(GameManager::Instance->matNo)]);
    for (int theme : {3, 5, 0}) {
        place.show(theme);
        EXPECT_EQ(shown(), theme);
        EXPECT_EQ(place.sky->backgroundColor, place.skies[size_t(theme)]);
    }
    // A theme the store should never hold shows the first place, not none.
    place.show(6);
    EXPECT_EQ(shown(), 0);
    place.show(-1);
    EXPECT_EQ(shown(), 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, Places, ::testing::Values("level1", "level30"));

}  // namespace
}  // namespace bw::test
