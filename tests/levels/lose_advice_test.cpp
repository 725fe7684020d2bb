// The lose screen says what happened, read from where the player's runner
// ended up on a shipped course: still on it (beaten to the line), fallen
// beside solid ground (off the side) or where the course itself has a gap.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "platform/engine/engine.h"
#include "platform/physics/physics_world.h"
#include "platform/ui/text.h"
#include "screens/canvas_manager.h"
#include "screens/screen_widgets.h"
#include "support/shipped_level.h"

namespace bw::test {
namespace {

class LoseScreenAdvice : public ShippedLevel {
protected:
    Node& node(const char* name) { return *world().find(name); }
    bool groundAt(float x, float z) {
        return engine->physics()
            .raycast({x, node("Start").worldPosition().y + 5.f, z}, {0, -1, 0}, 15.f)
            .has_value();
    }
    // The middle of the first gap along the course.
    std::optional<float> gapZ() {
        const float x = node("Start").worldPosition().x;
        for (float z = node("Start").worldPosition().z; z < node("End").worldPosition().z; z += 0.25f)
            if (!groundAt(x, z)) return z + 0.5f;
        return std::nullopt;
    }
    // The lose screen as it opens with the runner at `at`, under the title of a fall or of a lost race.
    std::string adviceAfter(Vec3 at, bool fell) {
        LoseAdvice* advice = world().find("Canvas")->findPath("LoosePanel")->getComponent<LoseAdvice>();
        if (!advice || !advice->Player) throw std::runtime_error("the lose screen has no runner to read");
        advice->Player->setWorldPosition(at);
        canvasManager::Instance->fellText->setActive(fell);
        canvasManager::Instance->beatenText->setActive(!fell);
        canvasManager::Instance->LoosePanel->setActive(true);
        frames(1);
        std::string s =
            world().find("Canvas")->findPath("LoosePanel/Banner/Advice")->getComponent<Text>()->text;
        canvasManager::Instance->LoosePanel->setActive(false);
        return s;
    }
};

TEST_P(LoseScreenAdvice, SaysHowTheRaceWasLost) {
    const std::optional<float> gap = gapZ();
    ASSERT_TRUE(gap) << "the course has no gap to fall into";
    const Vec3 start = node("Start").worldPosition();
    ASSERT_TRUE(groundAt(start.x, start.z + 3.f));
    struct Case {
        const char* what;
        Vec3 at;
        bool fell;
        LoseAdvice::Cause cause;
    };
    const Case cases[] = {
        {"on the course at the line", start + Vec3(0, 0.5f, 3), false, LoseAdvice::Cause::Beaten},
        {"fallen beside the first platform", start + Vec3(30, -6, 3), true, LoseAdvice::Cause::OffTheSide},
        {"fallen into the first gap", Vec3(start.x, start.y - 6, *gap), true, LoseAdvice::Cause::IntoAGap},
        // A runner that ran into a platform's side is out at about the course's height: "You fell!"
        // over "Another runner got there first" told the player two different stories.
        {"fell against the side, at the course's height", start + Vec3(0, -0.5f, 3), true,
         LoseAdvice::Cause::OffTheSide},
        {"fell short of the gap's far side", Vec3(start.x, start.y - 0.5f, *gap), true,
         LoseAdvice::Cause::IntoAGap},
    };
    for (const Case& c : cases)
        EXPECT_EQ(adviceAfter(c.at, c.fell), LoseAdvice::adviceFor(c.cause)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Levels, LoseScreenAdvice, ::testing::Values("level1", "level5"));

}  // namespace
}  // namespace bw::test
