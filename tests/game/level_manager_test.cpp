// The level manager's start: theme rotation, numbered finish steps, the four
// runners' characters, and the finish steps shown one by one.
#include <algorithm>
#include <optional>
#include <set>
#include <vector>

#include "game/game_fixture.h"

namespace bw::test {
namespace {

// Shared base for the tests below. Each opens a scene, runs a frame so the level manager's start
// takes effect, then compares the scene, the manager's fields and the stored keys with what is
// expected. The helpers go through node names and asset names, so renaming either in the scene
// data breaks them by name lookup, not at compile time.
class GameLevelManager : public GameFixture {
protected:
    GameManager& gm() { return comp<GameManager>("Manager"); }
    Node& steps() { return at("Stairs"); }
    std::shared_ptr<Mesh> skin(const char* runner) {
        // Meshes are compared as shared pointers, so a runner matches `mesh(i)` only when it wears
        // that very library object, not merely one with an equal name.
        return comp<SkinnedMeshRenderer>(std::string(runner) + "/Character/Skin").sharedMesh();
    }
    std::shared_ptr<Mesh> mesh(int i) { return engine->assets().get<Mesh>("m" + std::to_string(i)); }
    /// Whether both texture slots of all three environment materials show `theme`.
    void expectTheme(int theme) {
        const char* families[3][2] = {{"ground", "g"}, {"down", "d"}, {"water", "w"}};
        for (auto& [material, family] : families) {
            auto m = engine->assets().get<Material>(material);
            // Texture names are the family letter plus the theme number, so theme 2 must put "g2"
            // on "ground", "d2" on "down" and "w2" on "water".
            auto t = engine->assets().get<Texture>(family + std::to_string(theme));
            EXPECT_EQ(m->texture(kEmissionMap), t) << material << " emission map";
            EXPECT_EQ(m->texture(kMainTex), t) << material << " main texture";
        }
    }
};

// --- Theme rotation ---

struct ThemeCase {
    const char* name;
    // An empty optional means the key is not written before the level opens, which is a different
    // starting point from a stored 0.
    std::optional<int32_t> bg, matno;  // stored before the level opens
    int32_t bgAfter;
    // Empty means the key must still be unwritten afterwards. It is kept apart from `theme`
    // because a bad stored value may stay in the store while the level shows another theme.
    std::optional<int32_t> matnoAfter;
    int theme;
};

// GoogleTest finds this overload by the argument's namespace and prints the case's name in failure
// messages instead of the struct's raw bytes.
void PrintTo(const ThemeCase& c, std::ostream* os) {
    *os << c.name;
}

class ThemeRotation : public GameLevelManager, public ::testing::WithParamInterface<ThemeCase> {};

// Stored "bg" counts level starts from 0 to 5 and "matno" holds the theme. With 5 and 0 stored,
// the sixth start returns the count to 0 and moves the theme to 1; with 3 and 2 stored, the count
// only goes to 4 and theme 2 stays.
TEST_P(ThemeRotation, EachLevelStartCountsAndEverySixthChangesTheTheme) {
    const ThemeCase& c = GetParam();
    if (c.bg) put("bg", *c.bg);
    if (c.matno) put("matno", *c.matno);
    open("game_level");
    frames(1);
    EXPECT_EQ(stored("bg"), c.bgAfter);
    EXPECT_EQ(stored("matno"), c.matnoAfter);
    // The field holds the theme in use, not the stored number: with "matno" 6 stored and no change
    // due, the store keeps 6 while `matNo` is 0.
    EXPECT_EQ(gm().matNo, c.theme);
    expectTheme(c.theme);
}

INSTANTIATE_TEST_SUITE_P(
    Game, ThemeRotation,
    ::testing::Values(ThemeCase{"EmptyStore", {}, {}, 1, {}, 0},
                      ThemeCase{"FourthStartCounts", 3, 2, 4, 2, 2},
                      ThemeCase{"SixthStartMovesOn", 5, 0, 0, 1, 1},
                      ThemeCase{"LastThemeWrapsToFirst", 5, 5, 0, 0, 0},
                      ThemeCase{"LastThemeHoldsWhileCounting", 4, 5, 5, 5, 5},
                      // Out-of-range values are read as 0 before the rotation (docs/DECISIONS.md).
                      ThemeCase{"BgAboveRange", 9, 2, 1, 2, 2}, ThemeCase{"BgNegative", -1, 3, 1, 3, 3},
                      ThemeCase{"MatnoAboveRangeAtAChange", 5, 6, 0, 1, 1},
                      ThemeCase{"MatnoAboveRangeIsLeftStored", 2, 6, 3, 6, 0},
                      ThemeCase{"MatnoNegativeIsLeftStored", 0, -4, 1, -4, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The same engine and store serve all 13 openings, so the count carries over from one to the next.
// The sixth opening (index 5) brings theme 1 with count 0, and the twelfth (index 11) brings theme
// 2.
TEST_F(GameLevelManager, EveryOpeningIsALevelStartAndThemesChangeEverySixth) {
    std::vector<int> themes, counts;
    for (int start = 0; start < 13; ++start) {
        open("game_level");
        frames(1);
        themes.push_back(gm().matNo);
        counts.push_back(*stored("bg"));
    }
    EXPECT_EQ(themes, (std::vector<int>{0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2}));
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 0, 1}));
}

// --- Finish steps ---

TEST_F(GameLevelManager, FinishStepsAreNumberedLabelledAndColouredHiddenOnesToo) {
    open("game_level");
    frames(1);
    // A fatal check, because the loop dereferences five children and would otherwise use one that
    // does not exist.
    ASSERT_EQ(steps().childCount(), 5);
    std::set<const Material*> copies;
    for (int i = 0; i < 5; ++i) {
        Node& step = *steps().child(i);
        const std::string n = std::to_string(i + 1);
        EXPECT_EQ(step.name(), n);
        EXPECT_EQ(step.child(1)->child(0)->getComponent<Text>()->text, n + "X");
        auto* top = step.child(0)->getComponent<MeshRenderer>();
        // This has to hold before the colour is read: tinting the shared material would give all
        // steps the last colour and alter the library asset too.
        ASSERT_TRUE(top->hasOwnMaterial()) << "step " << n << " changed the shared material";
        Color c = top->renderMaterial()->color();
        // The largest channel is the colour's brightness, and a smallest channel of 0 means full
        // saturation. So (0.7, 0.2, 0) passes, while (0.7, 0.2, 0.1) fails on `lo`.
        const float hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
        EXPECT_EQ(c.a, 1.f) << "step " << n;
        EXPECT_GE(hi, 0.5f) << "step " << n << " brightness";
        EXPECT_LE(hi, 1.f) << "step " << n;
        EXPECT_EQ(lo, 0.f) << "step " << n << " is not fully saturated";
        copies.insert(top->renderMaterial().get());
    }
    // Confirms that the loop above really covered a hidden step, so numbering and tinting do not
    // depend on a step being active.
    EXPECT_FALSE(steps().child(4)->activeSelf()) << "the fixture's last steps start hidden";
    // Pointers are gathered in a set, so five entries prove that no two steps share a material
    // copy.
    EXPECT_EQ(copies.size(), 5u);
    EXPECT_EQ(engine->assets().get<Material>("step")->color(), Color(1, 1, 1, 1));
}

// --- Characters ---

struct CharCase {
    const char* name;
    std::optional<int32_t> charno;  // stored
    int worn;                       // the player's character
};

void PrintTo(const CharCase& c, std::ostream* os) {
    *os << c.name;
}

class Dressing : public GameLevelManager, public ::testing::WithParamInterface<CharCase> {};

TEST_P(Dressing, WithFourMeshesTheFourRunnersWearAllFourThePlayerTheStoredOne) {
    const CharCase& c = GetParam();
    if (c.charno) put("charno", *c.charno);
    open("game_level");
    frames(1);
    EXPECT_EQ(skin("Player"), mesh(c.worn));
    EXPECT_EQ(gm().playerCharNo, c.worn);
    // Four runners can fill a set of four meshes only if no two wear the same one, so this one
    // comparison also rules out duplicates.
    std::set<Mesh*> worn;
    for (const char* r : {"Player", "Ai", "Ai_1", "Ai_2"}) worn.insert(skin(r).get());
    EXPECT_EQ(worn, (std::set<Mesh*>{mesh(0).get(), mesh(1).get(), mesh(2).get(), mesh(3).get()}));
    // Holds for bad values as well: a stored 7 makes the player wear mesh 0 but stays 7, and an
    // unwritten key stays unwritten.
    EXPECT_EQ(stored("charno"), c.charno) << "dressing writes nothing";
    EXPECT_EQ(gm().player.get(), &comp<PlayerScript>("Player"));
    EXPECT_EQ(gm().ai[1].get(), &comp<aiScript>("Ai_1"));
}

INSTANTIATE_TEST_SUITE_P(
    Game, Dressing,
    ::testing::Values(CharCase{"NothingStored", {}, 0}, CharCase{"First", 0, 0}, CharCase{"Second", 1, 1},
                      CharCase{"Last", 3, 3},
                      // A character this level has no mesh for: the first (docs/DECISIONS.md).
                      CharCase{"PastTheList", 7, 0}, CharCase{"Negative", -1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameLevelManager, ChangingCharacterAgainKeepsThePlayersAndRedrawsTheOthers) {
    put("charno", 2);
    open("game_level");
    frames(1);
    // Collects the ordered meshes of the three computer runners. Three meshes can be dealt in six
    // orders, and the check after the loop needs at least two of them in 12 calls.
    std::set<std::vector<Mesh*>> computerDressings;
    for (int call = 0; call < 12; ++call) {
        gm().ChangeCharacter();
        EXPECT_EQ(skin("Player"), mesh(2));
        std::vector<Mesh*> others = {skin("Ai").get(), skin("Ai_1").get(), skin("Ai_2").get()};
        EXPECT_EQ(std::set<Mesh*>(others.begin(), others.end()),
                  (std::set<Mesh*>{mesh(0).get(), mesh(1).get(), mesh(3).get()}));
        computerDressings.insert(others);
    }
    EXPECT_GT(computerDressings.size(), 1u) << "the computer runners never got other characters";
}

// --- Finish steps shown one by one ---

TEST_F(GameLevelManager, SpawnLastBrickShowsTheStepsOneByOneAFifthOfASecondApart) {
    open("game_stairs");
    frames(1, 0.05f);
    ASSERT_EQ(steps().childCount(), 3);
    for (int i = 0; i < 3; ++i) ASSERT_FALSE(steps().child(i)->activeSelf());
    gm().startRoutine(gm().SpawnLastBrick());
    // Reads the active flags afresh at each call, in child order, so one comparison covers both
    // which steps are shown and their order.
    auto shown = [&] {
        std::vector<bool> v;
        for (int i = 0; i < 3; ++i) v.push_back(steps().child(i)->activeSelf());
        return v;
    };
    using V = std::vector<bool>;
    // Frames of 0.05 s: the steps come at 0.2, 0.4 and 0.6 s.
    const std::vector<std::pair<int, V>> expected = {{3, V{false, false, false}}, {4, V{true, false, false}},
                                                     {7, V{true, false, false}},  {8, V{true, true, false}},
                                                     {11, V{true, true, false}},  {12, V{true, true, true}}};
    // The table gives frame numbers counted from the routine's start, while `frames` takes an
    // increment; the runs are therefore 3, 1, 3, 1, 3 and 1 frames. Each pair checks the frame
    // just before a step is due and the frame on which it comes.
    int done = 0;
    for (const auto& [frame, want] : expected) {
        frames(frame - done, 0.05f);
        done = frame;
        EXPECT_EQ(shown(), want) << "after " << frame * 0.05 << " s";
    }
    EXPECT_EQ(world().scheduler().liveRoutines(), 0) << "the routine goes on after the last step";
}

// The middle step is shown by hand first. Checking after each of the 12 frames catches a routine
// that hides it for a while and shows it again, which a single check at the end would miss.
TEST_F(GameLevelManager, SpawnLastBrickLeavesAStepThatIsAlreadyShownShown) {
    open("game_stairs");
    frames(1, 0.05f);
    steps().child(1)->setActive(true);
    gm().startRoutine(gm().SpawnLastBrick());
    for (int f = 0; f < 12; ++f) {
        frames(1, 0.05f);
        EXPECT_TRUE(steps().child(1)->activeSelf());
    }
    // The last step, due at 0.6 s, shows that the routine went on past the one already visible.
    EXPECT_TRUE(steps().child(2)->activeSelf());
}

}  // namespace
}  // namespace bw::test
