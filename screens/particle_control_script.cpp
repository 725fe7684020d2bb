/*
 * Runs the coin burst as a coroutine that releases particles, waits a second, records where each
 * one is, then moves them by hand toward a UI element pass after pass. The caller sets
 * `coinsCount` before starting, since the routine takes its count once, at release. Arriving coins
 * call `canvasManager::CoinUpdate`, so the labels re-read the stored balance as coins land. The
 * flight ends once the particle system is gone or no longer playing.
 */
#include "screens/particle_control_script.h"

#include <limits>
#include <utility>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/core/node.h"
#include "platform/engine/engine.h"
#include "platform/render/particle_system.h"
#include "platform/ui/rect_transform.h"
#include "screens/canvas_manager.h"

namespace bw {

void ParticleControlScript::describe(TypeBuilder<ParticleControlScript>& b) {
    b.name("ParticleControlScript")
        .field("coinsCount", &ParticleControlScript::coinsCount)
        .range(0, kMaxParticleCount)
        .field("releaseCoinsSound", &ParticleControlScript::releaseCoinsSound)
        .field("coinSound", &ParticleControlScript::coinSound)
        .field("pTime", &ParticleControlScript::pTime);
}

void ParticleControlScript::PlayControlledParticles(Vec3 startPosition, Ref<RectTransform> targetUIElement) {
    Ref<ParticleSystem> ps = node().getComponent<ParticleSystem>();
    node().setWorldPosition(startPosition);
    startRoutine(MoveParticles(ps, std::move(targetUIElement)));
}

Routine ParticleControlScript::MoveParticles(Ref<ParticleSystem> ps, Ref<RectTransform> targetUIElement) {
    if (!ps) co_return;
    // Release.
    const int count = coinsCount > 0 ? coinsCount : 0;
    coinSoundPlayed = false;
    std::vector<Vec2> distances(size_t(count), Vec2(0.f));
    std::vector<bool> reached(size_t(count), false);
    ps->setBurst(0, Burst{0.f, count});
    if (releaseCoinsSound) releaseCoinsSound->play();
    ps->play();
    co_await waitSeconds(1.0);

    // Record the starts.
    std::vector<Particle> buffer;
    // The system may have gone during the one-second wait, so it is checked again before use.
    if (!ps) co_return;
    ps->getParticles(buffer);
    for (size_t i = 0; i < size_t(count) && i < buffer.size(); ++i)
        distances[i] = Vec2(buffer[i].position.x, buffer[i].position.y);

    // Fly, one pass per frame.
    for (;;) {
        if (!ps || !ps->isPlaying()) {
            // Cleared on the way out, so the next burst counts its flight from zero.
            flightTime = 0;
            co_await nextFrame();
            co_return;
        }
        ps->getParticles(buffer);
        const float dt = engine().time().deltaTime();
        for (size_t i = 0; i < buffer.size(); ++i) {
            // A particle beyond the burst has no recorded start: it is not a coin.
            if (i >= size_t(count)) break;
            Vec3 tw = targetUIElement ? targetUIElement->node().worldPosition() : Vec3(0.f);
            Vec2 target(tw.x, tw.y);
            Vec2 p(buffer[i].position.x, buffer[i].position.y);
            Vec2 offset = target - p;
            // Measured from the recorded start, not the current position, which keeps the speed
            // constant: 600 pixels with `pTime` 0.5 and a 0.02 s frame gives 24 pixels a pass.
            float d = glm::length(target - distances[i]);
            // A zero flight time means "arrive at once", not a division by zero.
            float step = pTime > 0 ? d / pTime * dt : std::numeric_limits<float>::infinity();
            Vec2 moved = moveTowards(p, target, step);
            buffer[i].position = Vec3(moved.x, moved.y, 0.f);
            // `offset` predates this pass's move, so a coin that lands now is hidden and counted
            // on the next pass.
            if (glm::length(offset) < 0.05f) {
                buffer[i].color = Color(0.f);
                // A landed coin passes the distance test again on later passes; the flag keeps it
                // to one refresh.
                if (!reached[i]) {
                    if (canvasManager::Instance) canvasManager::Instance->CoinUpdate();
                    reached[i] = true;
                }
                if (coinSound && !coinSoundPlayed) {
                    coinSound->play();
                    coinSoundPlayed = true;
                }
            }
        }
        // The moves and colours were made in the local buffer and take effect only when written
        // back.
        ps->setParticles(buffer);
        flightTime = flightTime + dt * 0.5f;
        // With 0.02 s frames each pass adds 0.01, so the stop comes after about fifty passes,
        // whatever `pTime` is.
        if (flightTime > 0.5f) {
            ps->stop();
            co_await nextFrame();
        }
        co_await waitSeconds(dt * 0.5);
    }
}

}  // namespace bw
