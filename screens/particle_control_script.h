#pragma once
#include "platform/core/component.h"
#include "platform/core/type_registry.h"

namespace bw {

class AudioSource;
class ParticleSystem;
class RectTransform;

/// The coin reward burst: coins spring from a point on the canvas and, after
/// a second, fly in straight lines into a UI element; every arriving coin
/// refreshes the coin labels and the first one plays the coin sound.
class ParticleControlScript final : public Component {
public:
    int32_t coinsCount = 0;              ///< coins in the burst
    Ref<AudioSource> releaseCoinsSound;  ///< played when the burst is released (may be empty)
    Ref<AudioSource> coinSound;          ///< played when the first coin arrives (may be empty)
    bool coinSoundPlayed = false;        ///< the coin sound has played in this burst
    float flightTime = 0;                ///< half of the frame time the flight has run, seconds
    float pTime = 0;                     ///< seconds a coin takes to cover its starting distance

    static void describe(TypeBuilder<ParticleControlScript>& b);

    /// Places the emitter at `startPosition` (canvas pixels) and starts one flight toward `targetUIElement`.
    void PlayControlledParticles(Vec3 startPosition, Ref<RectTransform> targetUIElement);

private:
    Routine MoveParticles(Ref<ParticleSystem> ps, Ref<RectTransform> targetUIElement);
};

}  // namespace bw
