#pragma once
// A thrown stack's bricks leave once they have landed: each brick that has
// kept still for a moment fades out and is then switched off, out of the
// physics world and out of the drawing. A landed heap is what a player no
// longer looks at, and it is what the whole level's dearest frames were spent
// on. Added to a stack base when its stack is thrown (not scene data).
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/type_registry.h"

namespace bw {

class MeshRenderer;

class ThrownBricks final : public Component {
public:
    /// Seconds a brick must rest before it starts to fade, and the fade's length.
    static constexpr float kRestBeforeFade = 1.f;
    static constexpr float kFadeSeconds = 0.5f;
    /// Slower than this, scene units per second, a brick counts as at rest.
    static constexpr float kRestSpeed = 0.1f;
    /// A brick that has fallen this far below the course is under the water,
    /// out of sight: it is switched off at once.
    static constexpr float kOutOfSightY = -10.f;

    static void describe(TypeBuilder<ThrownBricks>& b);
    void update() override;

    /// Bricks of the stack not switched off yet.
    int remaining() const;

private:
    struct Brick {
        Ref<Node> node;
        float still = 0;    // seconds at rest so far
        float fading = -1;  // seconds into the fade; below 0 while not fading
        Ref<MeshRenderer> look;
        float alpha = 1;  // the drawn colour's alpha when the fade began
    };
    void gather();

    std::vector<Brick> bricks_;
    bool gathered_ = false;
};

}  // namespace bw
