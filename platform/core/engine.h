#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/assets.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/core/type_registry.h"
#include "platform/core/world.h"

namespace bw {

class AdMediation;
class AudioBackend;
class Device;
class ShareSheet;
class Renderer;
class PhysicsWorld;
class Input;
class InputSource;
class Tweens;
class SettingsStore;
class SceneLoader;

/// Settings the engine is created with.
struct EngineDef {
    uint64_t seed = 1;                      ///< seed of the one random source
    std::filesystem::path assetDir;         ///< folder with build.json, scenes/, templates/
    std::string logFile;                    ///< extra log file (empty: stderr only)
};

/// The engine context: owns the world, time, random source, log, type
/// registry, assets, physics, input, tweens, the settings store and the scene
/// loader, and runs frames in the documented order. Everything reaches it
/// explicitly (components through `Component::engine()`); there is no global.
class Engine {
public:
    explicit Engine(EngineDef def = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    World& world() { return *world_; }
    const Time& time() const { return time_; }
    Random& random() { return random_; }
    Log& log() { return *log_; }
    TypeRegistry& types() { return types_; }
    AssetLibrary& assets() { return assets_; }
    PhysicsWorld& physics() { return *physics_; }
    Input& input() { return *input_; }
    Tweens& tweens() { return *tweens_; }
    SceneLoader& scenes() { return *scenes_; }
    /// The progress store (an in-memory one until `setStore`).
    SettingsStore& store() { return *store_; }
    void setStore(std::unique_ptr<SettingsStore> store);
    /// Replaces the input source (scripted input in tests, SDL in the window).
    void setInputSource(std::unique_ptr<InputSource> source);

    /// Audio output (a recording null backend until a real one is set).
    AudioBackend& audio() { return *audio_; }
    /// The ad mediation package (the offline stand-in until a real one is set).
    AdMediation& ads() { return *ads_; }
    /// Screen, capture, cache folder, addresses, reachability (headless twin by default).
    Device& device() { return *device_; }
    /// The system share sheet (a recording twin by default).
    ShareSheet& share() { return *share_; }
    void setAudio(std::unique_ptr<AudioBackend> audio);
    void setAds(std::unique_ptr<AdMediation> ads);
    void setDevice(std::unique_ptr<Device> device);
    void setShare(std::unique_ptr<ShareSheet> share);
    /// The renderer (draws nothing until a real one is set).
    Renderer& renderer() { return *renderer_; }
    void setRenderer(std::unique_ptr<Renderer> renderer);
    /// How far the current frame lies between the last two physics steps, 0..1.
    float stepAlpha() const;

    /// Runs one frame of `dt` seconds: scene load, starts, input, physics
    /// steps with their trigger enters, updates, delayed calls and routines,
    /// tweens, end-of-frame routines, removals.
    void frame(float dt);
    /// Frames run so far.
    int64_t frames() const { return time_.frameCount(); }
    /// While paused (a full-screen ad, the app in the background) frames
    /// advance no game time and run no components.
    void setPaused(bool paused) { paused_ = paused; }
    bool paused() const { return paused_; }

    /// Upper bound of physics steps in one frame.
    static constexpr int kMaxStepsPerFrame = 5;

private:
    EngineDef def_;
    Time time_;
    Random random_;
    std::unique_ptr<Log> log_;
    TypeRegistry types_;
    AssetLibrary assets_;
    std::unique_ptr<SettingsStore> store_;
    std::unique_ptr<AudioBackend> audio_;
    std::unique_ptr<AdMediation> ads_;
    std::unique_ptr<Device> device_;
    std::unique_ptr<ShareSheet> share_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<Tweens> tweens_;
    std::unique_ptr<World> world_;
    std::unique_ptr<SceneLoader> scenes_;
    float accumulator_ = 0;
    bool paused_ = false;
};

}  // namespace bw
