/*
 * Assembles the engine's subsystems with default backends and advances them one frame at a time.
 * The setters swap a backend by taking ownership of the new one, while frame() calls whichever is
 * installed at that moment. Within a frame, fixed steps come before updates, and updates before
 * layout, tweens, animation and drawing, so the picture shows that frame's results. accumulator_
 * carries the time not yet simulated from one frame to the next, and stepAlpha() turns it into a
 * blend factor for the renderer.
 */
#include "platform/core/engine.h"

#include "platform/anim/animator.h"
#include "runners/controllers.h"
#include "platform/anim/register.h"
#include "platform/audio/audio_backend.h"
#include "platform/audio/null_audio.h"
#include "platform/audio/register.h"
#include "platform/input/input.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/register.h"
#include "platform/render/register.h"
#include "platform/render/renderer.h"
#include "platform/scene/scene_loader.h"
#include "platform/services/ads.h"
#include "platform/services/device.h"
#include "platform/services/share.h"
#include "platform/services/tween.h"
#include "platform/store/memory_store.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/register.h"

namespace bw {

// Members initialise in the order engine.h declares them, so def_ must stay first: random_ and
// log_ read it after `def` has been moved from. The ads lambda looks up store_ on each call, so it
// follows a later setStore().
Engine::Engine(EngineDef def)
    : def_(std::move(def)),
      random_(def_.seed),
      log_(std::make_unique<Log>(def_.logFile)),
      store_(std::make_unique<MemoryStore>()),
      audio_(std::make_unique<NullAudio>()),
      ads_(std::make_unique<OfflineAds>([this]() -> SettingsStore& { return *store_; })),
      device_(std::make_unique<HeadlessDevice>()),
      share_(std::make_unique<RecordingShare>()),
      renderer_(std::make_unique<NullRenderer>()),
      physics_(std::make_unique<PhysicsWorld>(*this)),
      input_(std::make_unique<Input>()),
      tweens_(std::make_unique<Tweens>(time_)),
      world_(std::make_unique<World>(*this)),
      scenes_(std::make_unique<SceneLoader>(*this, def_.assetDir)) {
    registerPhysicsTypes(types_);
    registerRenderTypes(types_);
    registerAnimTypes(types_);
    registerUiTypes(types_);
    registerAudioTypes(types_);
    registerAudioAssets(assets_);
}

Engine::~Engine() {
    // Components end before the services they use.
    scenes_.reset();
    world_.reset();
}

// The previous store is destroyed here, so a reference kept from store() dangles afterwards.
void Engine::setStore(std::unique_ptr<SettingsStore> store) { store_ = std::move(store); }

void Engine::setInputSource(std::unique_ptr<InputSource> source) { input_->setSource(std::move(source)); }
void Engine::setAudio(std::unique_ptr<AudioBackend> audio) { audio_ = std::move(audio); }
void Engine::setAds(std::unique_ptr<AdMediation> ads) { ads_ = std::move(ads); }
void Engine::setDevice(std::unique_ptr<Device> device) { device_ = std::move(device); }
void Engine::setShare(std::unique_ptr<ShareSheet> share) { share_ = std::move(share); }
void Engine::setRenderer(std::unique_ptr<Renderer> renderer) { renderer_ = std::move(renderer); }

// With a 0.02 s step, 0.005 s left over gives 0.25.
float Engine::stepAlpha() const {
    float a = accumulator_ / time_.fixedDeltaTime_;
    return a < 0 ? 0 : a > 1 ? 1 : a;
}

void Engine::frame(float dt) {
    ++time_.frame_;
    scenes_->applyPending();
    // A full-screen ad covers the game as on a phone: no steps, no game time.
    ads_->tick();
    share_->tick();
    // Runs after ads_->tick(), so an ad that tick puts up silences the audio in the same frame.
    audio_->setSuspended(paused_ || ads_->showing());
    if (paused_ || ads_->showing()) {
        world_->runRemovals();
        return;
    }
    time_.deltaTime_ = dt;
    time_.time_ += dt;

    world_->runStarts();
    input_->poll();
    // A tap that ends on a button presses it, as the UI's event system does.
    if (input_->tapped())
        if (Button* b = buttonAt(*world_, input_->position())) b->click();

    const float step = time_.fixedDeltaTime_;
    accumulator_ += dt;
    // With a 0.02 s step, a 0.05 s frame takes two steps and keeps 0.01 s. A 0.5 s frame stops
    // after five, and the remaining 0.4 s is cut to 0.02 s.
    int steps = 0;
    // The slack keeps a 0.02 s frame from skipping its step through rounding.
    while (accumulator_ >= step - 1e-6f && steps < kMaxStepsPerFrame) {
        time_.inFixed_ = true;
        world_->runFixedUpdates();
        physics_->step(step);
        physics_->dispatchTriggerEnters();
        time_.inFixed_ = false;
        accumulator_ -= step;
        ++steps;
    }
    // A frame longer than the step budget does not pile up debt for the next.
    if (steps == kMaxStepsPerFrame && accumulator_ > step) accumulator_ = step;
    // The loop's slack can take a step slightly early and leave a tiny negative remainder.
    if (accumulator_ < 0) accumulator_ = 0;

    world_->runUpdates();
    layoutCanvases(*world_, device_->screenWidth(), device_->screenHeight());
    world_->scheduler().runDue();
    tweens_->update();
    advanceAnimators(*world_, dt);
    renderer_->render(*world_, stepAlpha());
    // End-of-frame work sits between render() and present(), when the frame is drawn but not yet
    // presented.
    world_->scheduler().runEndOfFrame();
    renderer_->present();
    audio_->update(dt);
    world_->runRemovals();
}

}  // namespace bw
