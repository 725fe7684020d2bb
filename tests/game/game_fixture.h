#pragma once
// What the game's tests share: a headless engine with the game's component
// types and a few stand-in assets, and short ways to reach the nodes and
// components of the small scenes in tests/data/scenes/game_*.json.
//
// The fixture runners (templates game_player and game_runner) keep the child
// order the game relies on: 0 Character (Animator; child 1 carries the skin),
// 1 Stack, 2 RayPos, 3 Bridge0, 4 Bridge1, 5 Hit, 6 Fire, 7 Marker, 8 Puff and,
// for the player, 9 CameraRig. Their effects emit exactly one long-lived
// particle per play, so a particle count is a count of plays.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "levels/final_end.h"
#include "levels/game.h"
#include "levels/game_manager.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/null_audio.h"
#include "platform/core/texture.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/services/ads.h"
#include "platform/services/device.h"
#include "platform/services/tween.h"
#include "platform/store/memory_store.h"
#include "platform/ui/text.h"
#include "runners/ai_script.h"
#include "runners/platform_spawner.h"
#include "runners/player_script.h"
#include "screens/canvas_manager.h"
#include "screens/particle_control_script.h"
#include "services/audio_manager.h"
#include "services/implementation.h"
#include "services/sounds.h"
#include "support/fixture.h"

namespace bw::test {

/// The stand-in assets the fixture scenes name: character meshes "m0" … "m5",
/// a "cube", the environment materials "ground", "down" and "water" with six
/// textures each ("g0" … "g5", "d0" …, "w0" …), the finish-step material
/// "step", the game's named sounds and a second mixer group "Music".
inline void registerGameFixtureAssets(AssetLibrary& assets) {
    for (int i = 0; i < 6; ++i) {
        std::string n = "m" + std::to_string(i);
        assets.add<Mesh>(n, std::make_shared<Mesh>(n));
        for (const char* family : {"g", "d", "w"}) {
            std::string t = family + std::to_string(i);
            assets.add<Texture>(t, std::make_shared<Texture>(t, 1, 1));
        }
    }
    assets.add<Mesh>("cube", std::make_shared<Mesh>("cube"));
    for (const char* m : {"ground", "down", "water", "step"})
        assets.add<Material>(m, std::make_shared<Material>(m));
    registerGameSounds(assets);
    assets.add<AudioMixerGroup>("Music", std::make_shared<AudioMixerGroup>("Music", 0.5f));
}

/// A settings store that counts reads and writes per key. The coin labels
/// refresh by reading "coins", so its read count is the number of refreshes.
class CountingStore final : public SettingsStore {
public:
    int32_t read(std::string_view key, int32_t fallback) const override {
        ++reads_[std::string(key)];
        return inner_.read(key, fallback);
    }
    void write(std::string_view key, int32_t value) override {
        ++writes_[std::string(key)];
        inner_.write(key, value);
    }
    int reads(std::string_view key) const { return count(reads_, key); }
    int writes(std::string_view key) const { return count(writes_, key); }

private:
    static int count(const std::map<std::string, int, std::less<>>& m, std::string_view key) {
        auto it = m.find(key);
        return it == m.end() ? 0 : it->second;
    }
    MemoryStore inner_;
    mutable std::map<std::string, int, std::less<>> reads_;
    std::map<std::string, int, std::less<>> writes_;
};

/// One frame of scripted pointer input.
inline PointerState pointer(bool held, bool released, float dragX) {
    PointerState s;
    s.held = held;
    s.released = released;
    s.dragX = dragX;
    return s;
}

/// Two points closer than `tol`, with both printed when they are not.
inline ::testing::AssertionResult Near(Vec3 a, Vec3 b, float tol = 1e-4f) {
    if (glm::distance(a, b) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.x << ", " << a.y << ", " << a.z << ") is " << glm::distance(a, b) << " from (" << b.x
           << ", " << b.y << ", " << b.z << ")";
}

/// A headless engine with the game registered. Full-screen ads close at the
/// start of the next frame (no paused frames), so game time runs on as the
/// tests expect unless a test asks for longer ads.
class GameFixture : public EngineFixture {
protected:
    GameFixture() {
        registerGameTypes(engine->types());
        registerGameFixtureAssets(engine->assets());
        ads().settings().adFrames = 0;
    }

    OfflineAds& ads() { return dynamic_cast<OfflineAds&>(engine->ads()); }
    NullAudio& audio() { return dynamic_cast<NullAudio&>(engine->audio()); }
    HeadlessDevice& device() { return dynamic_cast<HeadlessDevice&>(engine->device()); }

    /// The node at a path of names from a root ("Player/Stack"), active or not.
    Node& at(std::string_view path) {
        size_t slash = path.find('/');
        std::string_view head = path.substr(0, slash);
        for (const auto& root : world().roots()) {
            if (root->name() != head) continue;
            Node* n = slash == std::string_view::npos ? root.get() : root->findPath(path.substr(slash + 1));
            if (n) return *n;
        }
        ADD_FAILURE() << "no node at " << path;
        throw std::runtime_error("missing node");
    }
    /// The component of type T on the node at `path`.
    template <class T>
    T& comp(std::string_view path) {
        T* c = at(path).getComponent<T>();
        if (!c) {
            ADD_FAILURE() << "no such component on " << path;
            throw std::runtime_error("missing component");
        }
        return *c;
    }
    Animator& anim(std::string_view path) { return comp<Animator>(path); }

    /// Frames of exactly one physics step each.
    void step(int n = 1) { frames(n, 0.02f); }
    /// Game time now, seconds.
    double now() const { return engine->time().time(); }

    /// The stored value, or nothing when the key was never written.
    std::optional<int32_t> stored(std::string_view key) {
        int32_t a = engine->store().read(key, INT_MIN);
        int32_t b = engine->store().read(key, INT_MAX);
        if (a == INT_MIN && b == INT_MAX) return std::nullopt;
        return a;
    }
    void put(std::string_view key, int32_t value) { engine->store().write(key, value); }

    /// Starts of voices playing the clip named `clip`.
    int plays(std::string_view clip) { return audio().playsOf(clip); }

    /// Puts a runner somewhere at rest: its node moves now, its body at the next step.
    void place(std::string_view path, Vec3 p) {
        Node& n = at(path);
        n.setWorldPosition(p);
        if (auto* body = n.getComponent<Rigidbody>()) body->setVelocity(Vec3(0.f));
    }

    /// The collider a runner touches when it takes the field brick of `spawner`.
    Collider& fieldBrick(std::string_view spawner) {
        Ref<Node> brick = comp<PlatformSpawner>(spawner).spawnedBrick;
        if (!brick || brick->childCount() == 0) throw std::runtime_error("spawner without a brick");
        return *brick->child(0)->getComponent<BoxCollider>();
    }
};

}  // namespace bw::test
