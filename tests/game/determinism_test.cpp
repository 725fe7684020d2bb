// The same seed and the same input give the same race. The game's single
// instances are process-wide, so the two runs go one after the other, each on
// an engine of its own.
#include <memory>
#include <vector>

#include "game/game_fixture.h"
#include "platform/services/events.h"

namespace bw::test {
namespace {

// Runs a scripted ten-second race from a seed and compares what it leaves behind. runRace builds a
// fresh engine, loads the scene, feeds one pointer sample per frame and copies the end result into
// a RaceState before the engine goes away. Two runs with one seed must agree exactly, floats
// included; runs with different seeds must differ in the step colours but not in the player's
// character.
struct RaceState {
    std::vector<Vec3> runners;
    std::vector<int> stacks;
    int laid = 0;
    std::vector<std::string> skins;
    std::vector<Color> steps;
    std::vector<int32_t> store;
    std::string outcome;
    size_t logLines = 0;
    std::vector<GameEvent> events;
    bool operator==(const RaceState&) const = default;
};

RaceState runRace(uint64_t seed) {
    EngineDef def;
    def.seed = seed;
    def.assetDir = dataDir();
    Engine engine(def);
    ContextScope scope(engine.context());  // the button is pressed from here, not from a frame
    engine.log().capture(true);
    engine.log().setQuiet(true);
    auto scripted = std::make_unique<ScriptedInput>();
    // The reference is taken before ownership moves to the engine. It stays usable because the
    // object itself does not move, and the engine keeps it for the run; the event sink below works
    // the same way.
    ScriptedInput& input = *scripted;
    engine.setInputSource(std::move(scripted));
    auto sink = std::make_unique<RecordingEvents>();
    RecordingEvents& events = *sink;
    engine.setEvents(std::move(sink));
    registerGameTypes(engine.types());
    registerGameFixtureAssets(engine.assets());
    auto e = engine.scenes().openFile(dataDir() / "scenes" / "game_level.json");
    EXPECT_FALSE(e);
    // A failed load has already been recorded as a failure; returning here keeps the code below
    // from looking up nodes of a scene that did not open.
    if (e) return {};

    const char* names[4] = {"Player", "Ai", "Ai_1", "Ai_2"};
    auto node = [&](const std::string& name) -> Node* {
        for (const auto& r : engine.world().roots())
            if (r->name() == name) return r.get();
        return nullptr;
    };
    // Press play after a moment, then drag a little each way.
    for (int f = 0; f < 600; ++f) {
        if (f == 20) node("UI")->getComponent<canvasManager>()->playButton();
        if (f >= 40 && f < 60)
            input.push(pointer(true, false, 0.4f));
        else if (f >= 90 && f < 100)
            input.push(pointer(true, false, -0.6f));
        else
            input.push(pointer(false, f == 60 || f == 100, 0.f));
        engine.frame(1.f / 60.f);
    }

    RaceState s;
    for (const char* n : names) {
        Node* r = node(n);
        s.runners.push_back(r->worldPosition());
        s.stacks.push_back(r->findChild("Stack")->childCount());
        s.skins.push_back(
            r->findPath("Character/Skin")->getComponent<SkinnedMeshRenderer>()->sharedMesh()->name());
    }
    // Only bricks at the root of the world count as laid; those a runner carries are children of
    // its Stack and are counted in stacks.
    for (const auto& r : engine.world().roots()) s.laid += r->name() == "StackBrick";
    Node* stairs = node("Stairs");
    for (int i = 0; i < stairs->childCount(); ++i)
        s.steps.push_back(
            stairs->child(i)->child(0)->getComponent<MeshRenderer>()->renderMaterial()->color());
    for (const char* k : {"coins", "bg", "matno", "level", "levelshow"})
        s.store.push_back(engine.store().read(k, -1));
    s.outcome = currentOutcome(engine);
    s.logLines = engine.log().captured().size();
    // A copy, since the recorder belongs to the engine and ends with it.
    s.events = events.events;
    return s;
}

TEST(GameDeterminism, TheSameSeedAndInputGiveTheSameRace) {
    const RaceState a = runRace(7);
    const RaceState b = runRace(7);
    EXPECT_GT(a.laid, 0) << "the fixture race built no bridge: the comparison would prove little";
    // At least one runner must end with bricks on its back, or the stack comparison would only
    // match zeros with zeros.
    EXPECT_NE(a.stacks, std::vector<int>(4, 0));
    // The fields are compared one by one, although RaceState has its own equality, so that a
    // failure names the part that differs.
    EXPECT_EQ(a.runners, b.runners);
    EXPECT_EQ(a.stacks, b.stacks);
    EXPECT_EQ(a.laid, b.laid);
    EXPECT_EQ(a.skins, b.skins);
    EXPECT_EQ(a.steps, b.steps);
    EXPECT_EQ(a.store, b.store);
    EXPECT_EQ(a.outcome, b.outcome);
    EXPECT_EQ(a.logLines, b.logLines);
    EXPECT_FALSE(a.events.empty());
    EXPECT_EQ(a.events, b.events) << "the same events on the same ticks";
}

TEST(GameDeterminism, AnotherSeedDressesAndColoursDifferently) {
    const RaceState a = runRace(7);
    const RaceState b = runRace(8);
    EXPECT_NE(a.steps, b.steps) << "the step colours come from the seeded random source";
    // Index 0 is the player, the first entry in runRace's list of names; the computers' characters
    // are not compared here.
    EXPECT_EQ(a.skins[0], b.skins[0]) << "the player's character is the stored one, whatever the seed";
}

}  // namespace
}  // namespace bw::test
