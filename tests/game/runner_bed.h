#pragma once
// The stack-and-bridge bed (scene game_stack): a player and a computer runner
// standing on a ground slab, a gap with nothing below beyond z = 5, a lower
// floor 3 units down beyond z = 10, and one field brick. The race never starts
// here, so the runners only move where a test puts them.
#include <functional>

#include "game/game_fixture.h"

namespace bw::test {

enum class Kind { Player, Computer };

inline const char* kindName(Kind k) {
    return k == Kind::Player ? "Player" : "Computer";
}
inline void PrintTo(Kind k, std::ostream* os) {
    *os << kindName(k);
}

class RunnerBed : public GameFixture {
protected:
    void openBed(Kind k) {
        kind = k;
        open("game_stack");
        // One whole physics step, so a later frame shorter than a step runs none.
        step();
    }

    bool isPlayer() const { return kind == Kind::Player; }
    const char* root() const { return isPlayer() ? "Player" : "Ai"; }
    std::string path(const char* child) const { return std::string(root()) + "/" + child; }

    /// Runs `f` on the runner component under test (either class).
    template <class F>
    decltype(auto) with(F&& f) {
        if (isPlayer()) return f(comp<PlayerScript>("Player"));
        return f(comp<aiScript>("Ai"));
    }

    Node& runner() { return at(root()); }
    Node& base() { return at(path("Stack")); }
    Node* stackTop() {
        return with([](auto& r) { return r.stack.stackTop.get(); });
    }
    float speed() {
        return with([](auto& r) { return r.stack.speed; });
    }
    bool falling() {
        return with([](auto& r) { return r.stack.isFalling; });
    }
    Animator& character() { return anim(path("Character")); }
    Rigidbody& body() { return comp<Rigidbody>(root()); }
    /// Plays of the runner's fire effect and bridge effect so far.
    int fires() { return comp<ParticleSystem>(path("Fire")).particleCount(); }
    int puffs() { return comp<ParticleSystem>(path("Puff")).particleCount(); }

    /// `n` contacts with the field brick, as the runner's trigger would report them.
    void give(int n) {
        for (int i = 0; i < n; ++i) with([&](auto& r) { r.onTriggerEnter(fieldBrick("Field/Spawner")); });
    }

    float laneX() const { return isPlayer() ? 0.f : 5.f; }
    /// Over the gap: nothing within reach of the probe.
    void overGap() { place(root(), Vec3(laneX(), 0.f, 7.5f)); }
    void onGround() { place(root(), Vec3(laneX(), 0.f, 0.f)); }
    /// Above the lower floor, whose top is at y = −3.
    void overLowFloor(float y) { place(root(), Vec3(laneX(), y, 15.f)); }

    Kind kind = Kind::Player;
};

}  // namespace bw::test
