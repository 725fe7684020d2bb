#include "platform/engine/window.h"

#include <SDL.h>

#include <future>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/openal_audio.h"
#include "platform/core/assets.h"
#include "platform/core/context.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/engine/sdl_device.h"
#ifdef __EMSCRIPTEN__
#include "platform/engine/web_device.h"
#endif
#include "platform/engine/window_keys.h"
#include "platform/input/sdl_input.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/gl/gl_surface.h"
#include "platform/render/mesh_renderer.h"
#include "platform/services/ads.h"
#include "platform/services/device.h"
#include "platform/ui/image.h"

namespace bw {

namespace {

// The sound device as opened, or why not.
struct OpenedAudio {
    std::unique_ptr<OpenAlAudio> audio;
    std::string error;
};

#ifdef __EMSCRIPTEN__
// The page has no threads: the device opens when the engine is attached.
constexpr std::launch kAudioLaunch = std::launch::deferred;
#else
constexpr std::launch kAudioLaunch = std::launch::async;
#endif

}  // namespace

struct Window::Impl {
    std::unique_ptr<gl::GlSurface> surface;
    // Made as soon as the context is, before an engine is attached; after
    // the surface, so it is freed while the context still stands.
    std::unique_ptr<GlRenderer> renderer;
    std::string rendererError;
    Engine* engine = nullptr;
    SdlInput* pointer = nullptr;  // owned by the engine's input, or by `spare` under a bot
    std::unique_ptr<SdlInput> spare;
    std::optional<RgbImage> shot;
    std::future<OpenedAudio> audio;
    std::vector<std::shared_ptr<const AudioClip>> preload;  // sounds still to go into the device
};

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Window::~Window() = default;

std::unique_ptr<Window> Window::open(const std::string& title, std::string& error, int width, int height) {
    auto impl = std::make_unique<Impl>();
    // The sound device opens on its own thread while the driver loads: OpenAL
    // and its backend take some 10 ms that a window's start would otherwise
    // wait for. Its context is the process's, so the main loop uses it as is.
    impl->audio = std::async(kAudioLaunch, [] {
        OpenedAudio opened;
        opened.audio = OpenAlAudio::open(opened.error);
        return opened;
    });
    gl::GlSurfaceDef def;
    def.title = title;
    if (width > 0 && height > 0) {
        def.width = width;
        def.height = height;
    }
    impl->surface = gl::GlSurface::create(def, error);
    if (!impl->surface) return nullptr;
    std::unique_ptr<Window> window(new Window(std::move(impl)));
    // The renderer's programs are built now, while the engine may still be
    // starting on its own thread, not after it. The screenshot is read in
    // the frame's present, after the canvas and the end-of-frame routines
    // and before the buffers swap.
    GlRendererDef rendererDef;
    Window* self = window.get();
    rendererDef.present = [self] {
        Impl& m = *self->impl_;
        if (self->capture_) {
            m.shot = m.engine->device().captureFrame();
            self->capture_ = false;
        }
        m.surface->swap();
        // After the frame: one of the game's sounds made and put into the
        // device, so none is first made and uploaded by the frame that plays
        // it (the win's fanfare took milliseconds of its frame in a page).
        if (!m.preload.empty()) {
            m.engine->audio().preload(m.preload.back());
            m.preload.pop_back();
        }
    };
    window->impl_->renderer = GlRenderer::create(std::move(rendererDef), window->impl_->rendererError);
    return window;
}

bool Window::attach(Engine& engine, const std::string& appName, std::unique_ptr<InputSource> bot,
                    std::string& error) {
    Impl& m = *impl_;
    m.engine = &engine;
#ifdef __EMSCRIPTEN__
    // In a page the browser is the operating system: its network state, share sheet and tabs.
    engine.setDevice(std::make_unique<WebDevice>(*m.surface, appName));
    engine.setShare(std::make_unique<WebShareSheet>());
    engine.setHaptics(std::make_unique<WebHaptics>());
#else
    engine.setDevice(std::make_unique<SdlDevice>(*m.surface, appName));
    engine.setShare(std::make_unique<DesktopShare>());
    engine.setHaptics(std::make_unique<SdlHaptics>());
#endif
    engine.setAdOverlay(true);
    engine.setTurnScreen(true);
    auto* ads = dynamic_cast<OfflineAds*>(&engine.ads());
    if (ads && !bot) {
        // Test ads as a player meets them: counted down and closed by hand
        // (when they show is the game's policy). A bot closes nothing: its
        // ads behave as headless, so its race is the same in the window.
        constexpr int kTicksPerSecond = 60;
        OfflineAdsDef& def = ads->settings();
        def.playerCloses = true;
        def.adFrames = 5 * kTicksPerSecond;
    }
    // One device a window: an engine attached later plays silent.
    OpenedAudio opened =
        m.audio.valid() ? m.audio.get() : OpenedAudio{nullptr, "the window's device is taken"};
    if (opened.audio) {
        engine.setAudio(std::move(opened.audio));
        engine.context().assets().forEach<AudioClip>(
            [&m](const std::string&, const std::shared_ptr<AudioClip>& clip) { m.preload.push_back(clip); });
    } else {
        engine.log().warn("sound is off: " + opened.error);
    }
    if (!m.renderer) {
        error = m.rendererError;
        return false;
    }
    engine.setRenderer(std::move(m.renderer));
    auto pointer = std::make_unique<SdlInput>();
    m.pointer = pointer.get();
    if (bot) {
        // The bot plays; the pointer still takes the keyboard's taps harmlessly.
        m.spare = std::move(pointer);
        engine.setInputSource(std::move(bot));
    } else {
        engine.setInputSource(std::move(pointer));
    }
    return true;
}

void Window::prepare(Engine& engine) {
    // Pixels and samples are made once and kept (Texture::pixels,
    // AudioClip::floatSamples); made here, the first frame and the first
    // sounds find them ready. The game's other sounds are made as they go
    // into the device, a frame at a time after the first (see attach).
    auto paint = [](const std::shared_ptr<Material>& m) {
        if (!m) return;
        for (const auto& [slot, texture] : m->textures())
            if (texture) texture->pixels();
    };
    engine.world().visit([&](Node& n) {
        for (const auto& c : n.components()) {
            if (const auto* r = dynamic_cast<const RenderComponent*>(c.get())) {
                paint(r->renderMaterial());
            } else if (const auto* img = dynamic_cast<const Image*>(c.get())) {
                if (img->sprite) img->sprite->pixels();
            } else if (const auto* src = dynamic_cast<const AudioSource*>(c.get())) {
                if (src->clip() && src->clip()->isFloat()) src->clip()->floatSamples();
            }
        }
        return true;
    });
}

bool Window::handle(const SDL_Event& e) {
    Impl& m = *impl_;
    if (!m.engine) return false;
    const bool quit = handleKey(e, *m.engine, *m.pointer);
    m.pointer->handle(e, m.surface->windowSize(), m.surface->drawableSize());
    return quit;
}

std::vector<uint8_t> Window::takeCapturePng() {
    const std::optional<RgbImage> shot = std::exchange(impl_->shot, std::nullopt);
    return shot ? encodePng(*shot) : std::vector<uint8_t>{};
}

void Window::finish() {
    impl_->surface->finish();
}

}  // namespace bw
