// The track's pieces as the level builder writes them into the shipped
// levels: a player standing on one is told of it by the physics, and gets
// what the piece gives, on every level that has pieces.
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "levels/bonus_brick.h"
#include "levels/platform_mover.h"
#include "levels/side_push.h"
#include "levels/speed_pad.h"
#include "platform/core/node.h"
#include "platform/core/world.h"
#include "platform/physics/rigidbody.h"
#include "runners/player_script.h"
#include "support/shipped_level.h"

namespace bw::test {
namespace {

class TrackPiecesInLevel : public ShippedLevel {
protected:
    Node* root(const char* name) {
        for (const auto& r : world().roots())
            if (r->name() == name) return r.get();
        return nullptr;
    }
    PlayerScript& player() { return *root("Player")->getComponent<PlayerScript>(); }
    int stack() { return root("Player")->findChild("Stack")->childCount(); }
    /// The player, at rest, set down on `at` for a few physics steps.
    void standOn(Vec3 at) {
        root("Player")->setWorldPosition(at + Vec3(0, 0.05f, 0));
        frames(3, 0.02f);
    }
};

TEST_P(TrackPiecesInLevel, APlayerOnAPieceGetsWhatItGives) {
    int pieces = 0;
    for (const auto& r : world().roots()) {
        auto* mover = r->getComponent<PlatformMover>();
        if (!mover) continue;
        // First, while the level has barely begun: half a period on, the
        // body is out by its whole travel, moved through the physics step.
        const Vec3 from = r->worldPosition();
        frames(int(std::lround(mover->period / 2 / 0.02f)), 0.02f);
        EXPECT_NEAR(r->worldPosition().x, from.x + mover->travel.x, 0.05f);
        EXPECT_NEAR(r->worldPosition().z, from.z, 1e-4f);
        ++pieces;
        break;
    }
    if (Node* pads = root("Pads")) {
        ASSERT_GT(pads->childCount(), 0);
        ASSERT_NE(pads->child(0)->getComponent<SpeedPad>(), nullptr);
        standOn(pads->child(0)->worldPosition());
        EXPECT_GT(player().stack.boostTime, 1.5f) << "the pad's boost";
        ++pieces;
    }
    if (Node* bonus = root("Bonus")) {
        ASSERT_GT(bonus->childCount(), 0);
        Node& b = *bonus->child(0);
        auto* brick = b.getComponent<BonusBrick>();
        ASSERT_NE(brick, nullptr);
        const int before = stack();
        standOn(b.worldPosition());
        EXPECT_EQ(stack(), before + brick->worth) << "the bonus brick's trigger reaches its body's component";
        EXPECT_FALSE(b.findChild("Brick")->activeSelf());
        ++pieces;
    }
    if (Node* pushers = root("Pushers")) {
        ASSERT_GT(pushers->childCount(), 0);
        Node& zone = *pushers->child(0);
        auto* push = zone.getComponent<SidePush>();
        ASSERT_NE(push, nullptr);
        standOn(zone.worldPosition());
        const float x0 = root("Player")->worldPosition().x;
        frames(150, 0.02f);
        const float drift = root("Player")->worldPosition().x - x0;
        // The player's damping takes the kick away: about push / (mass × damping).
        EXPECT_GT(drift * (push->push > 0 ? 1.f : -1.f), 1.5f);
        EXPECT_LT(std::abs(drift), 2.5f);
        frames(50, 0.02f);
        EXPECT_NEAR(root("Player")->worldPosition().x, x0 + drift, 0.05f) << "the drift has died down";
        ++pieces;
    }
    EXPECT_GT(pieces, 0);
}

// The shipped levels whose scenes hold any piece, found by name in the files.
std::vector<const char*> levelsWithPieces() {
    static std::vector<std::string> names;
    static std::vector<const char*> out;
    if (!out.empty()) return out;
    for (int i = 1; i <= 30; ++i) {
        const std::string name = "level" + std::to_string(i);
        std::ifstream in(kShippedAssets / "scenes" / (name + ".json"));
        std::stringstream text;
        text << in.rdbuf();
        for (const char* piece : {"\"name\": \"Pads\"", "\"name\": \"Bonus\"", "\"name\": \"Pushers\"",
                                  "\"type\": \"PlatformMover\""})
            if (text.str().find(piece) != std::string::npos) {
                names.push_back(name);
                break;
            }
    }
    for (const std::string& n : names) out.push_back(n.c_str());
    return out;
}

INSTANTIATE_TEST_SUITE_P(Levels, TrackPiecesInLevel, ::testing::ValuesIn(levelsWithPieces()));

}  // namespace
}  // namespace bw::test
