#include "platform/services/tween.h"

#include <algorithm>

#include "platform/core/node.h"
#include "platform/core/time.h"

namespace bw {

static float applyEase(Ease e, float t) {
    switch (e) {
        case Ease::Linear:
            return t;
        case Ease::OutQuad:
            return 1.f - (1.f - t) * (1.f - t);
    }
    return t;
}

void Tweens::moveTo(Node& node, Vec3 target, float seconds, std::function<void()> onComplete, Ease ease) {
    // A node follows one move at a time: two moves fighting over a node would
    // both land and both call back.
    tweens_.erase(
        std::remove_if(tweens_.begin(), tweens_.end(), [&](const Tween& t) { return t.node == &node; }),
        tweens_.end());
    tweens_.push_back(
        {Ref<Node>(&node), node.worldPosition(), target, seconds, 0.f, ease, std::move(onComplete)});
}

void Tweens::update() {
    float dt = time_.frameDeltaTime();
    // Completion callbacks may start new tweens: run them after the pass.
    std::vector<std::function<void()>> done;
    for (auto& t : tweens_) {
        Node* n = t.node.get();
        if (!n) {
            t.duration = -1;
            continue;
        }
        t.elapsed += dt;
        float p = t.duration <= 0 ? 1.f : std::min(1.f, t.elapsed / t.duration);
        n->setWorldPosition(t.from + (t.to - t.from) * applyEase(t.ease, p));
        if (p >= 1.f) {
            if (t.onComplete) done.push_back(std::move(t.onComplete));
            t.duration = -1;
        }
    }
    tweens_.erase(
        std::remove_if(tweens_.begin(), tweens_.end(), [](const Tween& t) { return t.duration < 0; }),
        tweens_.end());
    for (auto& f : done) f();
}

}  // namespace bw
