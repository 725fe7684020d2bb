// Particle systems as the game drives them: bursts, play and stop, reading and
// writing live particles, and the same particles for the same seed.
#include "platform/render/particle_system.h"

#include <gmock/gmock.h>

#include "support/fixture.h"

namespace bw::test {
namespace {

class Particles : public EngineFixture {
protected:
    /// A system that plays only when told, emits nothing by rate and lives long.
    ParticleSystem& makeSystem(const char* name = "fx") {
        Node& n = world().createNode(name);
        auto& ps = n.addComponent<ParticleSystem>();
        ps.playOnAwake = false;
        ps.rateOverTime = 0;
        ps.startLifetime = 10;
        return ps;
    }
};

struct BurstCase {
    int count;
    int maxParticles;
    int expected;
};

void PrintTo(const BurstCase& c, std::ostream* os) {
    *os << "burst " << c.count << " of at most " << c.maxParticles;
}

class BurstAtZero : public Particles, public ::testing::WithParamInterface<BurstCase> {};

TEST_P(BurstAtZero, EmitsOnTheFirstSimulationAfterPlay) {
    const BurstCase& c = GetParam();
    ParticleSystem& ps = makeSystem();
    ps.maxParticles = c.maxParticles;
    ps.bursts = {{0.5f, 7}};  // setBurst replaces entry 0, as the coin flight does
    ps.setBurst(0, {0.f, c.count});
    frames(2);
    EXPECT_EQ(ps.particleCount(), 0) << "nothing before play()";
    EXPECT_FALSE(ps.isPlaying());

    ps.play();
    EXPECT_TRUE(ps.isPlaying());
    frames(1);
    EXPECT_EQ(ps.particleCount(), c.expected);
    frames(20);
    EXPECT_EQ(ps.particleCount(), c.expected) << "a burst fires once per cycle";
}

INSTANTIATE_TEST_SUITE_P(Counts, BurstAtZero,
                         ::testing::Values(BurstCase{1, 1000, 1}, BurstCase{30, 1000, 30},
                                           BurstCase{0, 1000, 0}, BurstCase{1500, 1000, 1000}));

TEST_F(Particles, LoopingBurstTableFiresEachEntryOncePerCycle) {
    ParticleSystem& ps = makeSystem();
    ps.duration = 1;
    ps.bursts = {{0.f, 3}, {0.5f, 2}};
    ps.play();
    frames(126);  // 2.1 s: two whole cycles and the start of a third
    EXPECT_EQ(ps.particleCount(), 3 + 2 + 3 + 2 + 3);
}

/// The two ways a system stops emitting: stop(), or the end of a non-looping cycle.
enum class Ending { Stop, CycleEnds };

class EndOfPlay : public Particles, public ::testing::WithParamInterface<Ending> {};

TEST_P(EndOfPlay, PlayingUntilTheLastParticleDies) {
    ParticleSystem& ps = makeSystem();
    ps.startLifetime = 0.5f;
    ps.duration = 0.1f;
    ps.looping = GetParam() == Ending::Stop;
    ps.setBurst(0, {0.f, 5});
    ps.play();
    frames(1);
    if (GetParam() == Ending::Stop) ps.stop();
    frames(9);  // past the 0.1 s cycle, well inside the 0.5 s lifetime
    EXPECT_FALSE(ps.isEmitting());
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_EQ(ps.particleCount(), 5);

    frames(30);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isPlaying());

    ps.play();  // a finished system plays again from the start of its cycle
    frames(1);
    EXPECT_EQ(ps.particleCount(), 5);
}

INSTANTIATE_TEST_SUITE_P(Ways, EndOfPlay, ::testing::Values(Ending::Stop, Ending::CycleEnds),
                         [](const auto& info) { return info.param == Ending::Stop ? "Stop" : "CycleEnds"; });

TEST_F(Particles, SetParticlesWritesPositionAndColourBackInOrder) {
    ParticleSystem& ps = makeSystem();
    ps.simulationSpace = "world";
    ps.setBurst(0, {0.f, 4});
    ps.play();
    frames(1);

    std::vector<Particle> live;
    ASSERT_EQ(ps.getParticles(live), 4);
    for (size_t i = 0; i < live.size(); ++i) {
        live[i].position = {float(i) * 100.f, 50.f, 0.f};
        live[i].velocity = Vec3(0.f);
        live[i].color = {0.f, 0.f, 0.f, 0.f};
    }
    ps.setParticles(live);

    std::vector<Particle> back;
    ASSERT_EQ(ps.getParticles(back), 4);
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i].position, Vec3(float(i) * 100.f, 50.f, 0.f)) << i;
        EXPECT_EQ(back[i].color, Color(0.f)) << i;
    }
    frames(3);  // still and in place: the order stays stable across frames
    ps.getParticles(back);
    EXPECT_EQ(back[3].position, Vec3(300.f, 50.f, 0.f));

    // Writing fewer keeps only those; writing more than live is capped.
    back.resize(2);
    ps.setParticles(back);
    EXPECT_EQ(ps.particleCount(), 2);
    back.resize(6);
    ps.setParticles(back);
    EXPECT_EQ(ps.particleCount(), 2);
}

TEST_F(Particles, WorldParticlesStayWhereEmittedLocalOnesFollowTheNode) {
    ParticleSystem& inWorld = makeSystem("world");
    ParticleSystem& inLocal = makeSystem("local");
    inWorld.simulationSpace = "world";
    for (ParticleSystem* ps : {&inWorld, &inLocal}) {
        ps->startSpeed = 0;
        ps->shapeRadius = 0.5f;
        ps->setBurst(0, {0.f, 20});
        // Moving an effect and playing it: world position first, then play().
        ps->node().setWorldPosition({10, 0, 0});
        ps->play();
    }
    frames(1);
    for (ParticleSystem* ps : {&inWorld, &inLocal}) ps->node().setWorldPosition({-10, 0, 0});
    frames(1);

    std::vector<Particle> ps;
    inWorld.getParticles(ps);
    ASSERT_EQ(ps.size(), 20u);
    for (const Particle& p : ps) EXPECT_LE(glm::distance(p.position, Vec3(10, 0, 0)), 0.5f + 1e-5f);
    inLocal.getParticles(ps);
    ASSERT_EQ(ps.size(), 20u);
    for (const Particle& p : ps) {
        Vec3 seen = Vec3(inLocal.node().worldMatrix() * glm::vec4(p.position, 1.f));
        EXPECT_LE(glm::distance(seen, Vec3(-10, 0, 0)), 0.5f + 1e-5f);
    }
}

TEST_F(Particles, RateGravityAndOutwardSpeed) {
    ParticleSystem& ps = makeSystem();
    ps.simulationSpace = "world";
    ps.rateOverTime = 10;
    ps.gravityModifier = 1;
    ps.startSpeed = 2;
    ps.shapeRadius = 0;
    ps.play();
    frames(90);  // 1.5 s
    EXPECT_NEAR(ps.particleCount(), 15, 1);

    std::vector<Particle> live;
    ps.getParticles(live);
    for (const Particle& p : live) {
        // Each left at startSpeed; gravity has added 9.81 units/s downward per second of age since.
        float age = p.startLifetime - p.remainingLifetime;
        EXPECT_NEAR(glm::length(p.velocity - Vec3(0.f, -9.81f * age, 0.f)), 2.f, 1e-3f);
    }
    // Emission order: the oldest first.
    for (size_t i = 1; i < live.size(); ++i)
        EXPECT_GE(live[i].remainingLifetime, live[i - 1].remainingLifetime);
}

// A rate far beyond what fits an int (set by code, past what scene data may
// give) still fills the system to its cap instead of emitting nothing.
TEST_F(Particles, HugeRateFillsToTheCap) {
    for (float rate : {1e12f, 3e38f}) {
        ParticleSystem& ps = makeSystem();
        ps.maxParticles = 50;
        ps.rateOverTime = rate;
        ps.play();
        frames(3);
        EXPECT_EQ(ps.particleCount(), 50) << rate;
    }
}

std::vector<Particle> runWithSeed(uint64_t seed) {
    EngineDef def;
    def.seed = seed;
    Engine engine(def);
    engine.log().setQuiet(true);
    Node& n = engine.world().createNode("fx");
    auto& ps = n.addComponent<ParticleSystem>();
    ps.rateOverTime = 30;
    ps.gravityModifier = 0.5f;
    ps.setBurst(0, {0.f, 10});
    for (int i = 0; i < 40; ++i) engine.frame(1.f / 60.f);
    std::vector<Particle> out;
    ps.getParticles(out);
    return out;
}

bool samePositions(const std::vector<Particle>& a, const std::vector<Particle>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].position != b[i].position || a[i].velocity != b[i].velocity) return false;
    return true;
}

TEST(ParticleDeterminism, SameSeedSameParticlesOtherSeedOthers) {
    auto a = runWithSeed(7), b = runWithSeed(7), c = runWithSeed(8);
    ASSERT_GT(a.size(), 10u);
    EXPECT_TRUE(samePositions(a, b));
    EXPECT_FALSE(samePositions(a, c));
}

}  // namespace
}  // namespace bw::test
