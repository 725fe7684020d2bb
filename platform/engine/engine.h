#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/context.h"
#include "platform/core/ref.h"
#include "platform/core/world.h"
#include "platform/engine/fixed_rate.h"

namespace bw {

class AdMediation;
class AdOverlay;
class TurnOverlay;
class Button;
struct ScreenCover;
class AudioBackend;
class Device;
class EventSink;
class ShareSheet;
class Haptics;
class Renderer;
class PhysicsWorld;
class Input;
class InputSource;
class Tweens;
class SettingsStore;
class SceneLoader;

/// Settings the engine is created with.
struct EngineDef {
    uint64_t seed = 1;               ///< seed of the one random source
    std::filesystem::path assetDir;  ///< folder with build.json, scenes/, templates/
    std::string logFile;             ///< extra log file (empty: stderr only)
    /// Nothing will ever be drawn (a headless run): skeletons that only a
    /// drawing would read are not posed. Game state is the same either way.
    bool posesUnseen = false;
};

/// The composition root: builds an engine from the modules (physics, input,
/// tweens, store, audio, ads, device, share sheet, renderer, scene loader),
/// provides each to the others through the shared `Context`, and runs the
/// frame in the documented order. The game's rules run in fixed ticks of
/// `kTick` (`advance`), drawn once per displayed frame between the last two.
/// Everything reaches it explicitly (components through `Component::engine()`).
class Engine {
public:
    explicit Engine(EngineDef def = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// What the modules share; components reach it as `context()`.
    Context& context() { return context_; }
    World& world() { return context_.world(); }
    const Time& time() const { return context_.time(); }
    Random& random() { return context_.random(); }
    Log& log() { return context_.log(); }
    TypeRegistry& types() { return context_.types(); }
    AssetLibrary& assets() { return context_.assets(); }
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
    /// The vibration motor (a recording twin that vibrates nothing by default).
    Haptics& haptics() { return *haptics_; }
    /// Replaces the vibration motor; here and below the engine owns what it is given.
    void setHaptics(std::unique_ptr<Haptics> haptics);
    void setAudio(std::unique_ptr<AudioBackend> audio);  ///< replaces the audio output
    void setAds(std::unique_ptr<AdMediation> ads);       ///< replaces the ad package
    void setDevice(std::unique_ptr<Device> device);      ///< replaces the device
    void setShare(std::unique_ptr<ShareSheet> share);    ///< replaces the share sheet
    /// Where the game's events go (`sendEvent`); none until one is set, and
    /// then they go nowhere. The ad package's stages are sent as events too.
    void setEvents(std::unique_ptr<EventSink> events);
    /// The event sink, or null.
    EventSink* events() { return events_.get(); }
    /// The renderer (draws nothing until a real one is set).
    Renderer& renderer() { return *renderer_; }
    void setRenderer(std::unique_ptr<Renderer> renderer);
    /// Draws what a stand-in ad package shows (banner, full-screen ads with
    /// their close button) over the game; the window turns it on.
    void setAdOverlay(bool on);
    /// The overlay, null while it is off.
    AdOverlay* adOverlay() { return adOverlay_.get(); }
    /// The game is made for a portrait screen: while the screen is wider than
    /// tall the game halts (no game time, as under an ad) under a screen that
    /// asks the player to turn the phone upright. The window turns it on.
    void setTurnScreen(bool on);
    /// The turn screen, null while it is off.
    TurnOverlay* turnOverlay() { return turnOverlay_.get(); }
    /// What covers the screen now: the device's cut-outs and bars, and the
    /// ad banner at its edge. The layout keeps `safeArea` canvases clear of it.
    ScreenCover screenCover() const;
    /// The screen's size in pixels, as the device says.
    Vec2 screenSize() const;

    /// Length of one tick of the game's rules, seconds (60 a second).
    static constexpr float kTick = 1.f / 60.f;
    /// Ticks one displayed frame may run; a longer stall is dropped.
    static constexpr int kMaxTicksPerFrame = 8;
    /// Upper bound of physics steps in one tick.
    static constexpr int kMaxStepsPerFrame = 5;

    /// Lets `seconds` of real time pass: the ticks it holds at the fixed rate,
    /// then one drawn frame. Returns the ticks run.
    int advance(double seconds);
    /// The ticks of game time that `seconds` of real time hold now (at most
    /// `limit`), each of `kTick`; time left over waits for the next call.
    /// Nothing is drawn: `draw` follows.
    int runTicks(double seconds, int limit = kMaxTicksPerFrame);
    /// One tick of `dt` seconds of game time: scene load, starts, input,
    /// physics steps with their trigger enters, updates, delayed calls and
    /// routines, tweens, animation, removals. The fixed rate passes `kTick`;
    /// tests may probe the rules with other durations.
    void tick(float dt);
    /// Draws what the last ticks left, between the last two physics steps:
    /// the 3D scene and the canvas, the end-of-frame routines, the present,
    /// removals. Nothing is drawn while the app is paused.
    void draw();
    /// One tick of `dt` and its drawing (tests and tools).
    void frame(float dt) {
        tick(dt);
        draw();
    }
    /// Ticks run so far.
    int64_t frames() const { return context_.time().frameCount(); }
    /// While paused (the app in the background) ticks advance no game time
    /// and run no components, and nothing is drawn. A full-screen ad pauses
    /// the game the same way but is still drawn.
    void setPaused(bool paused);
    bool paused() const { return paused_; }
    /// Where the drawn frame lies on the line from the next-to-last to the
    /// last physics step: 0 at the one, 1 at the other, up to one tick beyond
    /// while a due step waits for its tick (the pose then runs on along that
    /// line, which keeps motion even when steps and ticks do not line up).
    float stepAlpha() const;
    /// Physics steps run since the engine started.
    int64_t physicsSteps() const { return physicsSteps_; }

private:
    void provideServices();

    Context context_;
    EngineDef def_;
    std::unique_ptr<SettingsStore> store_;
    std::unique_ptr<AudioBackend> audio_;
    std::unique_ptr<AdMediation> ads_;
    std::unique_ptr<Device> device_;
    std::unique_ptr<ShareSheet> share_;
    std::unique_ptr<Haptics> haptics_;
    std::unique_ptr<EventSink> events_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<AdOverlay> adOverlay_;
    std::unique_ptr<TurnOverlay> turnOverlay_;
    // The press under way: whether its start was seen, and the button it began on.
    bool pointerWasHeld_ = false;
    bool pressBegan_ = false;
    Ref<Button> pressedOn_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<Tweens> tweens_;
    std::unique_ptr<SceneLoader> scenes_;
    FixedRate rate_{kTick, kMaxTicksPerFrame};
    float accumulator_ = 0;     // physics time not yet stepped, seconds
    float tickLeftover_ = 0;    // real time into the next tick at the draw, seconds
    int64_t physicsSteps_ = 0;  // steps run since the engine started
    int64_t stepsDrawn_ = 0;    // steps the last draw had seen
    bool paused_ = false;
    bool halted_ = false;  // the last tick ran no game (paused or under an ad)
};

}  // namespace bw
