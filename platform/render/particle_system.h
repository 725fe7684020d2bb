#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/type_registry.h"
#include "platform/render/material.h"

namespace bw {

/// Most particles one system may hold or one burst may emit (what scene data may ask for).
inline constexpr int32_t kMaxParticleCount = 10000;

/// One entry of a particle system's burst table: emit `count` particles when
/// the emission clock reaches `time` (seconds into the cycle; 0 is the first
/// simulation after `play()`). Bursts at or past `duration` never fire.
struct Burst {
    float time = 0;     ///< seconds from the start of each cycle
    int32_t count = 0;  ///< particles emitted at once (negative counts as 0)

    /// Scene data: {"time": seconds, "count": n}.
    static void describe(StructBuilder<Burst>& b) {
        b.field("time", &Burst::time).range(0, 1e4).field("count", &Burst::count).range(0, kMaxParticleCount);
    }
};

/// One live particle, as `getParticles` hands it out and `setParticles` takes it back.
struct Particle {
    Vec3 position{0.f};  ///< world space for world simulation, else the system node's local space
    Vec3 velocity{0.f};  ///< units per second, in the same space as `position`
    Color color{1.f, 1.f, 1.f, 1.f};  ///< RGBA 0..1
    float size = 1.f;                 ///< diameter, scene units
    float remainingLifetime = 0;      ///< seconds left; at 0 or below it dies at the next simulation
    float startLifetime = 0;          ///< seconds it had when emitted
};

/// CPU particle emitter ("ParticleSystem"), simulated in `update()` with the
/// frame time and the engine's random source, so a run with the same seed
/// emits the same particles. Particles leave from a sphere of `shapeRadius`
/// around the node, moving outward at `startSpeed`, and fall with
/// `gravityModifier` × 9.81 units/s² (the physics world's default gravity).
/// To show an effect somewhere, set its node's world position, then `play()`.
/// The renderer draws the live particles with `material` later; headless runs
/// only simulate.
class ParticleSystem final : public Component {
public:
    float duration = 5;                    ///< seconds per emission cycle
    bool looping = true;                   ///< start a new cycle after `duration`, else stop emitting
    bool playOnAwake = true;               ///< play when the component starts (unless play/stop came first)
    float startLifetime = 5;               ///< seconds each particle lives
    float startSpeed = 5;                  ///< units per second, outward from the shape's centre
    float startSize = 1;                   ///< particle diameter, scene units
    Color startColor{1.f, 1.f, 1.f, 1.f};  ///< colour of new particles
    float gravityModifier = 0;             ///< multiple of 9.81 units/s² pulling along world −y
    int32_t maxParticles = 1000;           ///< live particles at most; emission beyond it is dropped
    float rateOverTime = 10;               ///< particles per second while emitting
    float shapeRadius = 1;                 ///< radius of the emitting sphere, scene units (0: a point)
    /// "world": particles stay where they were emitted; "local": they move with the node.
    std::string simulationSpace = "local";
    std::vector<Burst> bursts;           ///< the burst table
    std::shared_ptr<Material> material;  ///< what the renderer draws each particle with; may be nullptr

    /// Registry description: name, scene fields and the operations play, stop and clear.
    static void describe(TypeBuilder<ParticleSystem>& b);
    /// Plays when `playOnAwake` asks for it and no play/stop came first.
    void start() override;
    /// Simulates one frame: `simulate(frame time)`.
    void update() override;

    /// Starts emitting from the beginning of a cycle; live particles stay.
    /// Does nothing while already emitting.
    void play();
    /// Stops emitting; live particles go on until their lifetime ends.
    void stop();
    /// Removes every live particle at once; emission goes on if it was on.
    void clear();
    /// Emits `count` particles now, whether playing or not (capped by `maxParticles`).
    void emit(int count);
    /// Advances the system by `dt` seconds: ages and moves the particles, then
    /// emits what bursts and rate ask for. `update()` calls it with the frame time.
    void simulate(float dt);

    /// True from `play()` until the system is stopped (or has ended its last
    /// cycle) and no particle is alive any more.
    bool isPlaying() const { return emitting_ || !particles_.empty(); }
    /// True while the system emits (between `play()` and `stop()` or the end of a non-looping cycle).
    bool isEmitting() const { return emitting_; }
    /// Number of live particles.
    int particleCount() const { return int(particles_.size()); }
    /// Copies the live particles, in the system's own stable order (emission
    /// order; deaths close the gaps), into `out`; returns how many.
    int getParticles(std::vector<Particle>& out) const;
    /// Writes particles back in that order: the live set becomes the first
    /// min(size, live count) entries of `particles`, every field included.
    void setParticles(const std::vector<Particle>& particles);
    /// Replaces entry `index` of the burst table, or appends when `index` is
    /// past the end (the gap filled with empty bursts). A negative index is
    /// reported to the log and ignored.
    void setBurst(int index, Burst burst);
    /// Seconds into the current emission cycle.
    float cycleTime() const { return time_; }

private:
    bool worldSpace() const { return simulationSpace == "world"; }
    void emitWindow(float from, float to);

    std::vector<Particle> particles_;
    float time_ = 0;       // seconds into the cycle
    float rateCarry_ = 0;  // fraction of a particle owed by the rate so far
    bool emitting_ = false;
    bool toldWhatToDo_ = false;  // play/stop came before start: playOnAwake yields
};

}  // namespace bw
