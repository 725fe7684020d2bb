/*
 * Simulates particles on the CPU: each update ages the live ones, removes the expired, moves the
 * rest and then emits new ones along a repeating or single cycle. play() and stop() only switch
 * emission, so particles already alive fly on until their lifetime ends or clear() removes them.
 * Timed bursts and the steady rate both go through emit(), which holds the count to maxParticles.
 * Particles born in a step first age and move in the next one.
 */
#include "platform/render/particle_system.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/core/context.h"
#include "platform/core/node.h"
#include "platform/core/world.h"

namespace bw {

namespace {
constexpr float kGravity = 9.81f;
constexpr float kTwoPi = 6.28318530717959f;
// A cycle shorter than this would make one long frame spin through thousands of cycles.
constexpr float kShortestCycle = 1e-3f;
// Bounds the work of one step: with a cycle of 0.01 s and a step of 1 s, 64 cycles emit and the
// remaining 0.36 s is skipped.
constexpr int kMaxCyclesPerStep = 64;
}  // namespace

void ParticleSystem::describe(TypeBuilder<ParticleSystem>& b) {
    b.name("ParticleSystem")
        .field("duration", &ParticleSystem::duration)
        .range(0, 1e4)
        .field("looping", &ParticleSystem::looping)
        .field("playOnAwake", &ParticleSystem::playOnAwake)
        .field("startLifetime", &ParticleSystem::startLifetime)
        .range(0, 1e4)
        .field("startSpeed", &ParticleSystem::startSpeed)
        .range(-1e4, 1e4)
        .field("startSize", &ParticleSystem::startSize)
        .range(0, 1e4)
        .field("startColor", &ParticleSystem::startColor)
        .field("gravityModifier", &ParticleSystem::gravityModifier)
        .range(-1e3, 1e3)
        .field("maxParticles", &ParticleSystem::maxParticles)
        .range(0, kMaxParticleCount)
        .field("rateOverTime", &ParticleSystem::rateOverTime)
        .range(0, 1e5)
        .field("shapeRadius", &ParticleSystem::shapeRadius)
        .range(0, 1e4)
        .field("simulationSpace", &ParticleSystem::simulationSpace)
        .field("bursts", &ParticleSystem::bursts)
        .field("material", &ParticleSystem::material)
        .operation("play", &ParticleSystem::play)
        .operation("stop", &ParticleSystem::stop)
        .operation("clear", &ParticleSystem::clear);
}

void ParticleSystem::start() {
    if (simulationSpace != "world" && simulationSpace != "local")
        context().log().warn(
            fmt::format("ParticleSystem on '{}': simulationSpace '{}' is neither "
                        "\"world\" nor \"local\"; simulating locally",
                        node().path(), simulationSpace));
    // A play() or stop() made before start() takes precedence over playOnAwake.
    if (playOnAwake && !toldWhatToDo_) play();
}

void ParticleSystem::update() {
    simulate(context().time().deltaTime());
}

void ParticleSystem::play() {
    toldWhatToDo_ = true;
    // Playing again while emitting does not restart the cycle; after stop() or the end of a single
    // cycle it begins from time 0.
    if (emitting_) return;
    emitting_ = true;
    time_ = 0;
    rateCarry_ = 0;
}

void ParticleSystem::stop() {
    toldWhatToDo_ = true;
    emitting_ = false;
}

void ParticleSystem::clear() {
    particles_.clear();
}

void ParticleSystem::emit(int count) {
    // With 97 alive and a limit of 100, a request for 10 yields 3. If the limit was lowered below
    // the live count, the result is negative and nothing is emitted.
    count = std::min(count, int(maxParticles) - int(particles_.size()));
    if (count <= 0) return;
    Random& rng = context().random();
    // In world space the node's position is baked in at birth, so particles stay behind when the
    // node moves on.
    const Vec3 origin = worldSpace() ? node().worldPosition() : Vec3(0.f);
    for (int i = 0; i < count; ++i) {
        // Uniform direction on the sphere, and a radius that fills its volume evenly.
        float z = rng.range(-1.f, 1.f);
        float phi = rng.range(0.f, kTwoPi);
        float s = std::sqrt(std::max(0.f, 1.f - z * z));
        Vec3 dir{s * std::cos(phi), z, s * std::sin(phi)};
        // Volume grows with the cube of the radius, so the cube root evens it out: a draw of 0.125
        // lands at half the radius, which encloses an eighth of the volume.
        float r = shapeRadius * std::cbrt(rng.range(0.f, 1.f));
        Particle p;
        p.position = origin + dir * r;
        p.velocity = dir * startSpeed;
        p.color = startColor;
        p.size = startSize;
        p.remainingLifetime = p.startLifetime = startLifetime;
        particles_.push_back(p);
    }
}

void ParticleSystem::simulate(float dt) {
    if (dt <= 0.f) return;
    // Ageing comes first, so a particle that expires in this step is removed without being moved.
    for (Particle& p : particles_) p.remainingLifetime -= dt;
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.remainingLifetime <= 0.f; }),
                     particles_.end());
    if (!particles_.empty()) {
        Vec3 g{0.f, -kGravity * gravityModifier, 0.f};
        // Gravity pulls along world down even when particles live in the node's frame.
        if (!worldSpace()) g = glm::inverse(node().worldRotation()) * g;
        for (Particle& p : particles_) {
            // Velocity changes before position, so the move already includes this step's gravity.
            p.velocity += g * dt;
            p.position += p.velocity * dt;
        }
    }
    if (!emitting_) return;
    const float cycle = std::max(duration, kShortestCycle);
    float left = dt;
    // Splits the step at cycle ends. With a cycle of 1, time_ 0.9 and a step of 0.3, it emits for
    // 0.9 to 1, wraps, and emits for 0 to 0.2, where time_ then stays.
    for (int guard = 0; guard < kMaxCyclesPerStep; ++guard) {
        const bool wraps = time_ + left >= cycle;
        const float end = wraps ? cycle : time_ + left;
        emitWindow(time_, end);
        if (!wraps) {
            time_ = end;
            return;
        }
        left -= cycle - time_;
        if (!looping) {
            time_ = cycle;
            emitting_ = false;
            return;
        }
        time_ = 0;
        if (left <= 0.f) return;
    }
}

void ParticleSystem::emitWindow(float from, float to) {
    // Windows of successive steps tile the cycle as [from, to), so each burst fires once per cycle.
    for (const Burst& b : bursts)
        if (b.time >= from && b.time < to) emit(b.count);
    // The fraction carries over so that low rates are not lost to rounding: at 10 per second, a
    // window of 0.25 s gives 2.5, so 2 are emitted and 0.5 waits; the next such window reaches 3.
    rateCarry_ += std::max(rateOverTime, 0.f) * (to - from);
    // Emission past maxParticles is dropped anyway; holding the carry there also
    // keeps a huge (or NaN) rate from reaching an int conversion it does not fit.
    const float room = float(std::max(maxParticles, 0));
    // The negated comparison is deliberate, as NaN fails every comparison and so takes the cap
    // too.
    if (!(rateCarry_ <= room)) rateCarry_ = room;
    int n = int(rateCarry_);
    rateCarry_ -= float(n);
    emit(n);
}

int ParticleSystem::getParticles(std::vector<Particle>& out) const {
    out.assign(particles_.begin(), particles_.end());
    return int(out.size());
}

// Writes back a list such as getParticles() gave, perhaps edited. A shorter list removes
// particles, but a longer one is cut to the current count, so only emit() adds any.
void ParticleSystem::setParticles(const std::vector<Particle>& particles) {
    size_t n = std::min(particles.size(), particles_.size());
    particles_.assign(particles.begin(), particles.begin() + std::ptrdiff_t(n));
}

void ParticleSystem::setBurst(int index, Burst burst) {
    if (index < 0) {
        context().log().warn(
            fmt::format("ParticleSystem on '{}': burst index {} is negative", node().path(), index));
        return;
    }
    // Setting an index past the end fills the gap with default bursts: index 3 on an empty list
    // makes four entries.
    if (size_t(index) >= bursts.size()) bursts.resize(size_t(index) + 1);
    bursts[size_t(index)] = burst;
}

}  // namespace bw
