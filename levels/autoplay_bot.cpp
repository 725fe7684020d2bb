#include "levels/autoplay_bot.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "levels/progress_keys.h"
#include "platform/core/node.h"
#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/physics/collider.h"
#include "platform/services/device.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "screens/canvas_manager.h"

namespace bw {

namespace {

// SplitMix64: the bot's own noise, so playing never draws from (and never
// changes) the engine's random source.
uint64_t nextRandom(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

float uniform(uint64_t& state, float lo, float hi) {
    return lo + (hi - lo) * float(nextRandom(state) >> 40) / float(1ull << 24);
}

float yawOf(Vec3 forward) {
    return glm::degrees(std::atan2(forward.x, forward.z));
}

float wrapDegrees(float a) {
    while (a > 180.f) a -= 360.f;
    while (a < -180.f) a += 360.f;
    return a;
}

// The first root named `name`: the runners and markers are roots, and a
// search of the roots alone stays cheap beside the brick fields.
Node* rootNamed(World& world, std::string_view name) {
    for (const auto& r : world.roots())
        if (r->name() == name) return r.get();
    return nullptr;
}

}  // namespace

BotTemper botTemperFor(uint64_t seed) {
    // Seed 1 is the reference player: the default temper, steady, and sure
    // enough of its bricks to take no more than a gap needs. Every other seed
    // is a person of its own drawn around it.
    BotTemper t;
    if (seed == 1) {
        t.margin = 1.0f;
        return t;
    }
    uint64_t s = seed * 0x2545F4914F6CDD1Dull + 17;
    t.reaction = uniform(s, 0.12f, 0.4f);
    t.fingerEase = uniform(s, 0.25f, 0.6f);
    t.gain = uniform(s, 0.08f, 0.16f);
    t.maxDrag = uniform(s, 2.f, 4.f);
    t.wobble = uniform(s, 0.f, 0.8f);
    t.margin = uniform(s, 0.95f, 1.6f);
    t.stairsBricks = int(uniform(s, 4.f, 24.f));
    t.buttonDelay = uniform(s, 0.5f, 1.8f);
    return t;
}

AutoplayBot::AutoplayBot(Engine& engine, uint64_t seed)
    : engine_(engine), temper_(botTemperFor(seed)), rng_(seed ^ 0xA5A5A5A5DEADBEEFull) {}

AutoplayBot::~AutoplayBot() = default;

void AutoplayBot::resetForScene() {
    World& world = engine_.world();
    player_ = rootNamed(world, "Player");
    buttons_.clear();
    phase_ = Phase::Waiting;
    script_.clear();
    drag_ = wobble_ = 0;
    sceneStart_ = engine_.time().time();
    nextLook_ = shownAt_ = pressedPlayAt_ = -1;
    platforms_.clear();
    if (!player_) return;
    startZ_ = player_->worldPosition().z;
    for (const auto& root : world.roots())
        if (root->name().rfind("Platform_", 0) == 0 && root->getComponent<BoxCollider>())
            platforms_.push_back({0, 0, 0, 0, Ref<Node>(root.get())});
    lookAtPlatforms();
    Node* end = rootNamed(world, "End");
    finishZ_ = end ? end->worldPosition().z : (platforms_.empty() ? 0.f : platforms_.back().z1);
    std::vector<Node*> steps = world.findWithTag("final");
    stepsX_ = 0;
    for (Node* s : steps) stepsX_ += s->worldPosition().x / float(steps.size());
    for (Node* b : world.findWithTag("brick"))
        if (auto* box = b->getComponent<BoxCollider>()) {
            brickDepth_ = std::max(0.2f, box->size.z * b->lossyScale().z);
            break;
        }
    // The screens' buttons, once: they are part of the scene from its start.
    world.visit([&](Node& n) {
        if (Button* b = n.getComponent<Button>()) buttons_.emplace_back(b);
        return true;
    });
    Device& device = engine_.device();
    holdAt_ = Vec2(float(device.screenWidth()) * 0.5f, float(device.screenHeight()) * 0.08f);
}

void AutoplayBot::lookAtPlatforms() {
    // The track as seen from above: every platform's slab, by depth.
    for (Slab& s : platforms_) {
        if (!s.node) continue;
        auto* box = s.node->getComponent<BoxCollider>();
        Vec3 c = s.node->worldPosition(), half = s.node->lossyScale() * box->size * 0.5f;
        s.x0 = c.x - half.x, s.x1 = c.x + half.x, s.z0 = c.z - half.z, s.z1 = c.z + half.z;
    }
    std::sort(platforms_.begin(), platforms_.end(), [](const Slab& a, const Slab& b) { return a.z0 < b.z0; });
}

int AutoplayBot::slabUnder(Vec3 p) const {
    // Over a gap beside an island the island's depth is no ground.
    int cur = -1;
    for (size_t i = 0; i < platforms_.size(); ++i) {
        const Slab& s = platforms_[i];
        if (p.z >= s.z0 - 0.3f && p.z <= s.z1 + 0.3f && p.x >= s.x0 - 1.f && p.x <= s.x1 + 1.f) cur = int(i);
    }
    return cur;
}

void AutoplayBot::queueTap(Vec2 at) {
    // A finger rests a few frames before it lifts; the lift is the press.
    for (int i = 0; i < 3; ++i) script_.push_back({true, false, 0.f, at});
    script_.push_back({false, true, 0.f, at});
}

Button* AutoplayBot::visible(std::string_view operation) const {
    for (const Ref<Button>& b : buttons_)
        if (b && b->operation == operation && b->node().activeInHierarchy()) return b.get();
    return nullptr;
}

bool AutoplayBot::resultShowing() const {
    return visible("NextLevel") || visible("loopmethod") || visible("RetryMethod");
}

bool AutoplayBot::pressButton(const char* operation) {
    Button* b = visible(operation);
    if (!b) return false;
    auto* rect = b->node().getComponent<RectTransform>();
    if (!rect || rect->rect().size.x <= 0) return false;  // not laid out yet
    Vec2 at = rect->rect().center();
    // Thumbs land near the middle, not on it.
    at += Vec2(uniform(rng_, -0.2f, 0.2f), uniform(rng_, -0.2f, 0.2f)) * rect->rect().size;
    queueTap(at);
    return true;
}

PointerState AutoplayBot::poll() {
    // A level that ends takes its runner with it: a dead reference means a new scene.
    if (!player_) resetForScene();
    if (!script_.empty()) {
        PointerState s = script_.front();
        script_.pop_front();
        return s;
    }
    const double now = engine_.time().time();
    switch (phase_) {
        case Phase::Waiting: {
            if (!player_) return {};
            if (now - sceneStart_ < temper_.buttonDelay) return {};
            if (pressButton("playButton")) {
                pressedPlayAt_ = now;
                phase_ = Phase::Racing;
            }
            return {};
        }
        case Phase::Racing: {
            if (resultShowing()) {
                phase_ = Phase::Done;
                shownAt_ = now;
                return {false, true, 0.f, holdAt_};
            }
            // A press that did not start the race (the button was not laid out,
            // say) is tried again, as a person taps once more.
            if (player_ && player_->activeInHierarchy() && now - pressedPlayAt_ > 2.0 &&
                player_->worldPosition().z < startZ_ + 0.5f && visible("playButton")) {
                pressedPlayAt_ = now;
                pressButton("playButton");
                return {};
            }
            if (straight_) return {};
            return steer();
        }
        case Phase::Done:
            // After a win a person watches the coins fly into the counter
            // before moving on: the wait starts once they have landed.
            if (!counterSettled()) {
                shownAt_ = now;
                return {};
            }
            if (pressResults_ && now - shownAt_ > temper_.buttonDelay &&
                (pressButton("NextLevel") || pressButton("loopmethod") || pressButton("RetryMethod"))) {
                shownAt_ = now + 5.0;  // one press; the next scene resets the bot
            }
            return {};
    }
    return {};
}

bool AutoplayBot::counterSettled() const {
    canvasManager* screens = canvasManager::Instance.get();
    if (!screens || (!visible("NextLevel") && !visible("loopmethod"))) return true;
    // A burst that shows nothing (no coins) is not waited for.
    if (screens->coinsNo <= 0 || !screens->pS) return true;
    // The first coin to land refreshes the counter to the stored balance;
    // the rest land with it, the flight being as long for every coin.
    return screens->coinText && screens->coinText->text == std::to_string(keys::balance(engine_.store()));
}

PointerState AutoplayBot::steer() {
    const double now = engine_.time().time();
    if (!player_ || !player_->activeInHierarchy()) return {true, false, 0.f, holdAt_};
    if (now >= nextLook_) {
        target_ = chooseTarget();
        nextLook_ = now + temper_.reaction * uniform(rng_, 0.7f, 1.3f);
    }
    Vec3 p = player_->worldPosition(), f = player_->forward();
    Vec3 to = target_ - p;
    // Heading off a side edge: back toward the middle, whatever the plan.
    for (const Slab& s : platforms_) {
        if (p.z < s.z0 || p.z > s.z1) continue;
        const float ahead = p.x + f.x * 3.f;
        if (ahead < s.x0 + 0.8f || ahead > s.x1 - 0.8f) to = Vec3((s.x0 + s.x1) / 2, 0, p.z + 4) - p;
    }
    float want = 0;
    if (to.x * to.x + to.z * to.z > 1.0f) {
        float error = wrapDegrees(yawOf(to) - yawOf(f));
        want = std::clamp(error * temper_.gain, -temper_.maxDrag, temper_.maxDrag);
    }
    drag_ += temper_.fingerEase * (want - drag_);
    wobble_ = 0.85f * wobble_ + 0.15f * temper_.wobble * uniform(rng_, -1.f, 1.f) * 3.f;
    return {true, false, drag_ + wobble_, holdAt_};
}

Vec3 AutoplayBot::chooseTarget() {
    World& world = engine_.world();
    Vec3 p = player_->worldPosition(), f = player_->forward();
    Node* stackNode = player_->findChild("Stack");
    const int stack = stackNode ? stackNode->childCount() : 0;
    if (platforms_.empty() || p.z > finishZ_ - 0.5f) return Vec3(stepsX_, 0, p.z + 30);  // up the steps

    lookAtPlatforms();
    const int cur = slabUnder(p);
    if (cur < 0) return p + f * 20.f;  // over a gap: hold the line
    const Slab& here = platforms_[size_t(cur)];
    const bool last = cur + 1 == int(platforms_.size());

    // Bricks a crossing onto `to` takes, on the diagonal where it lies to the side.
    auto bricksFor = [&](const Slab& to) {
        const float lo = std::max(here.x0, to.x0), hi = std::min(here.x1, to.x1);
        const float across =
            hi - lo >= 2.4f ? 0.f : std::abs((to.x0 + to.x1) / 2 - p.x) - (to.x1 - to.x0) / 2 + 1.2f;
        const float gap = std::hypot(to.z0 - here.z1, std::max(0.f, across));
        return int(std::ceil(temper_.margin * gap / brickDepth_));
    };
    // A fork: the next platform is an island inside the gap before the one
    // after it. The long way round (two short gaps) is the safe one; a runner
    // who already holds what the wide gap takes goes straight over it.
    int nextIndex = cur + 1;
    if (!last && cur + 2 < int(platforms_.size())) {
        const Slab &island = platforms_[size_t(cur) + 1], &after = platforms_[size_t(cur) + 2];
        if (island.z1 < after.z0 && stack >= bricksFor(after)) nextIndex = cur + 2;
    }
    int want = temper_.stairsBricks;
    if (!last) {
        want = bricksFor(platforms_[size_t(nextIndex)]);
    } else {
        // Someone about to finish first: no time for the steps' bricks.
        for (Node* r : world.findWithTag("ai"))
            if (!r->parent() && r->worldPosition().z > p.z + 2.f) want = 0;
    }
    if (stack < want) {
        // The nearest brick that is not too sharp a turn away; with none
        // ahead, turn back into the field rather than jump short.
        const float zEnd = last ? finishZ_ - 0.8f : here.z1 - 0.6f;
        float best = 1e9f, fallback = 1e9f;
        Vec3 pick{0.f}, back{0.f};
        // A bonus brick is worth a longer way than a field brick.
        std::vector<std::pair<Node*, float>> seen;
        for (Node* b : world.findWithTag("brick")) seen.emplace_back(b, 1.f);
        for (Node* b : world.findWithTag("bonus")) seen.emplace_back(b, 0.3f);
        for (auto [b, weight] : seen) {
            Vec3 q = b->worldPosition(), d = q - p;
            if (q.z > zEnd || q.z < here.z0 || q.x < here.x0 || q.x > here.x1) continue;
            const float dist = std::sqrt(d.x * d.x + d.z * d.z);
            const float ahead = d.x * f.x + d.z * f.z, side = std::abs(d.x * f.z - d.z * f.x);
            const float angle = glm::degrees(std::atan2(side, ahead));
            if (dist < 2.5f && angle > 40.f) continue;  // inside the turning circle
            // Ahead means further down the track, whatever way the runner faces now.
            if (angle <= 75.f && d.z > 0.8f) {
                const float cost = weight * dist * (1.f + (angle / 90.f) * (angle / 90.f));
                if (cost < best) best = cost, pick = q;
            } else if (dist + angle * 0.05f < fallback) {
                fallback = dist + angle * 0.05f, back = q;
            }
        }
        if (best < 1e9f) return pick;
        if (fallback < 1e9f && !last && stack < want * 2 / 3) return back;
    }
    // A speed pad a little way ahead is worth the small turn onto it.
    for (Node* pad : world.findWithTag("pad")) {
        Vec3 q = pad->worldPosition(), d = q - p;
        if (q.z > here.z1 || q.x < here.x0 || q.x > here.x1 || d.z < 1.5f) continue;
        if (std::abs(d.x) < 0.6f * d.z) return q + Vec3(0, 0, 1);
    }
    if (last) return Vec3(std::clamp(p.x, stepsX_ - 2.f, stepsX_ + 2.f), 0, finishZ_ + 6);
    // Enough bricks: straight over the gap where the two platforms overlap most.
    const Slab& next = platforms_[size_t(nextIndex)];
    const float lo = std::max(here.x0, next.x0) + 1.2f, hi = std::min(here.x1, next.x1) - 1.2f;
    const float x = lo <= hi ? std::clamp(p.x, lo, hi) : (next.x0 + next.x1) / 2;
    if (p.z < here.z1 - 3.f) return Vec3(x, 0, here.z1 - 0.5f);
    return Vec3(x, 0, next.z0 + 4);
}

std::unique_ptr<InputSource> makeAutoplayBot(Engine& engine, uint64_t seed) {
    return std::make_unique<AutoplayBot>(engine, seed);
}

}  // namespace bw
