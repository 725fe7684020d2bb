#include "platform/engine/engine.h"

#include "platform/anim/animator.h"
#include "platform/anim/register.h"
#include "platform/audio/audio_backend.h"
#include "platform/audio/null_audio.h"
#include "platform/audio/register.h"
#include "platform/core/settings_store.h"
#include "platform/engine/ad_overlay.h"
#include "platform/engine/turn_overlay.h"
#include "platform/input/input.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/register.h"
#include "platform/render/register.h"
#include "platform/render/renderer.h"
#include "platform/scene/scene_loader.h"
#include "platform/services/ads.h"
#include "platform/services/device.h"
#include "platform/services/events.h"
#include "platform/services/haptics.h"
#include "platform/services/share.h"
#include "platform/services/tween.h"
#include "platform/store/memory_store.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/register.h"

namespace bw {

Engine::Engine(EngineDef def)
    : context_(ContextDef{def.seed, def.logFile}),
      def_(std::move(def)),
      store_(std::make_unique<MemoryStore>()),
      audio_(std::make_unique<NullAudio>()),
      ads_(std::make_unique<OfflineAds>([this]() -> SettingsStore& { return *store_; })),
      device_(std::make_unique<HeadlessDevice>()),
      share_(std::make_unique<RecordingShare>()),
      haptics_(std::make_unique<NullHaptics>()),
      renderer_(std::make_unique<NullRenderer>()),
      physics_(std::make_unique<PhysicsWorld>(context_)),
      input_(std::make_unique<Input>()),
      tweens_(std::make_unique<Tweens>(context_.time())),
      scenes_(std::make_unique<SceneLoader>(context_, def_.assetDir)) {
    context_.bindEngine(this);
    provideServices();
    TypeRegistry& types = context_.types();
    registerPhysicsTypes(types);
    registerRenderTypes(types);
    registerAnimTypes(types);
    registerUiTypes(types);
    registerAudioTypes(types);
    registerAudioAssets(context_.assets());
}

Engine::~Engine() {
    // Components end before the services they use.
    ContextScope scope(context_);
    scenes_.reset();
    context_.provide<SceneLoader>(nullptr);
    context_.closeWorld();
}

namespace {

std::string adEventName(AdStage stage) {
    switch (stage) {
        case AdStage::Requested:
            return "ad_request";
        case AdStage::Shown:
            return "ad_impression";
        case AdStage::Closed:
            return "ad_close";
        case AdStage::Rewarded:
            return "ad_reward";
    }
    return "ad_request";
}

}  // namespace

void Engine::provideServices() {
    context_.provide<EventSink>(events_.get());
    ads_->setListener([this](AdFormat format, AdStage stage) {
        sendEvent(context_, adEventName(stage), {{"format", std::string(adFormatName(format))}});
    });
    context_.provide<SettingsStore>(store_.get());
    context_.provide<AudioBackend>(audio_.get());
    context_.provide<AdMediation>(ads_.get());
    context_.provide<Device>(device_.get());
    context_.provide<ShareSheet>(share_.get());
    context_.provide<Renderer>(renderer_.get());
    context_.provide<PhysicsWorld>(physics_.get());
    context_.provide<Input>(input_.get());
    context_.provide<Tweens>(tweens_.get());
    context_.provide<SceneLoader>(scenes_.get());
}

void Engine::setStore(std::unique_ptr<SettingsStore> store) {
    store_ = std::move(store);
    provideServices();
}
void Engine::setInputSource(std::unique_ptr<InputSource> source) {
    input_->setSource(std::move(source));
}
void Engine::setAudio(std::unique_ptr<AudioBackend> audio) {
    audio_ = std::move(audio);
    provideServices();
}
void Engine::setAds(std::unique_ptr<AdMediation> ads) {
    ads_ = std::move(ads);
    provideServices();
}
void Engine::setDevice(std::unique_ptr<Device> device) {
    device_ = std::move(device);
    provideServices();
}
void Engine::setHaptics(std::unique_ptr<Haptics> haptics) {
    haptics_ = std::move(haptics);
}

void Engine::setShare(std::unique_ptr<ShareSheet> share) {
    share_ = std::move(share);
    provideServices();
}
void Engine::setEvents(std::unique_ptr<EventSink> events) {
    events_ = std::move(events);
    provideServices();
}
void Engine::setRenderer(std::unique_ptr<Renderer> renderer) {
    renderer_ = std::move(renderer);
    provideServices();
}

void Engine::setAdOverlay(bool on) {
    if (on && !adOverlay_) adOverlay_ = std::make_unique<AdOverlay>();
    if (!on) adOverlay_.reset();
}

void Engine::setTurnScreen(bool on) {
    if (on && !turnOverlay_) turnOverlay_ = std::make_unique<TurnOverlay>();
    if (!on) turnOverlay_.reset();
}

Vec2 Engine::screenSize() const {
    return Vec2(float(device_->screenWidth()), float(device_->screenHeight()));
}

ScreenCover Engine::screenCover() const {
    ScreenCover c;
    c.device = device_->safeInsets();
    const AdView v = ads_->view();
    if (v.banner) {
        // The banner sits inside the device's bars, so it covers both.
        const float h = bannerPixels(device_->screenWidth(), device_->screenHeight());
        if (v.bannerAt == BannerPosition::Top)
            c.ads.top = c.device.top + h;
        else
            c.ads.bottom = c.device.bottom + h;
    }
    return c;
}

void Engine::setPaused(bool paused) {
    // Time spent away is not game time, nor owed ticks.
    if (paused_ && !paused) rate_.reset();
    paused_ = paused;
}

float Engine::stepAlpha() const {
    const float step = context_.time().fixedDeltaTime();
    const float a = (accumulator_ + tickLeftover_) / step;
    const float most = 1.f + kTick / step;
    return a < 0 ? 0 : a > most ? most : a;
}

int Engine::advance(double seconds) {
    const int ticks = runTicks(seconds);
    draw();
    return ticks;
}

int Engine::runTicks(double seconds, int limit) {
    ContextScope scope(context_);
    if (paused_) {
        // The app is away: frames still run (no game time) so audio stays
        // suspended and ads close, but owe nothing for the time away.
        tick(0.f);
        rate_.reset();
        tickLeftover_ = 0;
        return 0;
    }
    const int ticks = rate_.take(seconds, limit);
    for (int i = 0; i < ticks; ++i) tick(kTick);
    tickLeftover_ = float(rate_.alpha() * rate_.tick());
    return ticks;
}

void Engine::tick(float dt) {
    ContextScope scope(context_);
    Time& time = context_.mutableTime();
    World& world = context_.world();
    // A tick while the app is away plays nothing and is not a frame of the run (nor of its exit line).
    if (!paused_) time.countFrame();
    // A full-screen ad covers the game as on a phone: no steps, no game time.
    ads_->tick();
    share_->tick();
    const bool turned = turnOverlay_ && device_->screenWidth() > device_->screenHeight();
    // Moving on to another scene is the game's natural break: an ad held
    // back for one shows now, before the scene opens. A scene asked for
    // under an ad opens once the ad is gone, so the frozen frame under it is
    // the screen the player left, not a scene that has not started yet.
    if (!ads_->showing() && !turned && scenes_->hasPending()) ads_->naturalBreak();
    if (!ads_->showing() && !turned) scenes_->applyPending();
    halted_ = paused_ || ads_->showing() || turned;
    audio_->setSuspended(halted_);
    if (halted_) {
        if (!paused_) {
            // Under a full-screen ad only the ad hears the pointer. The pointer
            // is read whether or not an overlay draws the ad: a source that
            // plays (the bot, scripted input) lives through these ticks in a
            // headless run as in the window, so both play one race.
            input_->poll();
            if (adOverlay_) {
                if (input_->tapped()) adOverlay_->press(*ads_, input_->position());
                adOverlay_->sync(world, *ads_, device_->safeInsets(), screenSize());
            }
            if (turnOverlay_) turnOverlay_->sync(world, turned);
            layoutCanvases(world, device_->screenWidth(), device_->screenHeight(), screenCover());
        }
        world.runRemovals();
        return;
    }
    if (turnOverlay_) turnOverlay_->sync(world, false);
    time.beginFrame(dt);
    time.advance(dt);

    world.runStarts();
    input_->poll();
    // A tap that ends on the button it began on presses it, as the UI's
    // event system does: a thumb that steered the race and lifts over the
    // result screen's button, shown meanwhile, presses nothing.
    if (input_->held() && !pointerWasHeld_) {
        pressBegan_ = true;
        pressedOn_ = Ref<Button>(buttonAt(world, input_->position()));
    }
    pointerWasHeld_ = input_->held();
    if (input_->tapped()) {
        Button* b = buttonAt(world, input_->position());
        if (b && (!pressBegan_ || pressedOn_.get() == b)) b->click();
        pressBegan_ = false;
        pressedOn_ = {};
    }

    const float step = time.fixedDeltaTime();
    accumulator_ += dt;
    int steps = 0;
    // The slack keeps a 0.02 s frame from skipping its step through rounding.
    while (accumulator_ >= step - 1e-6f && steps < kMaxStepsPerFrame) {
        time.setInFixed(true);
        world.runFixedUpdates();
        physics_->step(step);
        physics_->dispatchTriggerEnters();
        time.setInFixed(false);
        accumulator_ -= step;
        ++steps;
    }
    physicsSteps_ += steps;
    // A frame longer than the step budget does not pile up debt for the next.
    if (steps == kMaxStepsPerFrame && accumulator_ > step) accumulator_ = step;
    if (accumulator_ < 0) accumulator_ = 0;

    world.runUpdates();
    if (adOverlay_) adOverlay_->sync(world, *ads_, device_->safeInsets(), screenSize());
    layoutCanvases(world, device_->screenWidth(), device_->screenHeight(), screenCover());
    world.scheduler().runDue();
    tweens_->update();
    advanceAnimators(world, dt, !def_.posesUnseen);
    audio_->update(dt);
    world.runRemovals();
    tickLeftover_ = 0;
}

void Engine::draw() {
    ContextScope scope(context_);
    if (paused_) return;
    World& world = context_.world();
    DrawFrame frame;
    frame.alpha = stepAlpha();
    frame.steps = int(physicsSteps_ - stepsDrawn_);
    frame.width = device_->screenWidth();
    frame.height = device_->screenHeight();
    stepsDrawn_ = physicsSteps_;
    renderer_->render(world, frame);
    // A frozen frame under an ad ends no routine: the game waits with them.
    if (!halted_) world.scheduler().runEndOfFrame();
    renderer_->present();
    world.runRemovals();
}

}  // namespace bw
