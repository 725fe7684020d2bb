#include "platform/engine/sdl_device.h"

#include <SDL.h>

#include <algorithm>

#include "platform/core/user_folders.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/gl/gl_surface.h"

namespace bw {

SdlDevice::SdlDevice(gl::GlSurface& surface, std::string appName)
    : surface_(surface), appName_(std::move(appName)) {}

int SdlDevice::screenWidth() const {
    return surface_.drawableSize().x;
}
int SdlDevice::screenHeight() const {
    return surface_.drawableSize().y;
}

std::filesystem::path SdlDevice::cacheDir() const {
    if (cache_.empty()) {
        // The XDG cache folder, as the share sheet's temporary files want; with none at all, the
        // working folder (a file written there fails with a line of its own, never an abort).
        cache_ = userFolder(UserFolder::Cache, appName_).path;
        if (cache_.empty()) cache_ = std::filesystem::path(".") / appName_;
    }
    std::error_code ec;
    std::filesystem::create_directories(cache_, ec);
    return cache_;
}

void SdlDevice::openUrl(const std::string& address) {
    // SDL hands the address to the desktop's opener as one argument.
    SDL_OpenURL(address.c_str());
}

Reachability SdlDevice::reachability() const {
    // The notice asks every frame; the OS's tables change far more slowly.
    constexpr uint64_t kEveryMs = 250;
    const uint64_t now = SDL_GetTicks64();
    if (reachAskedMs_ == 0 || now - reachAskedMs_ >= kEveryMs) {
        reach_ = systemReachability();
        reachAskedMs_ = now == 0 ? 1 : now;
    }
    return reach_;
}

void DesktopShare::open(ShareRequest request) {
    if (!request.files.empty()) {
        const std::string folder = "file://" + request.files.front().parent_path().string();
        SDL_OpenURL(folder.c_str());
    }
    pending_.push_back(std::move(request.onResult));
}

void DesktopShare::tick() {
    // Taken out first: a callback may open another share, which waits for the next tick.
    std::vector<ShareCallback> closing = std::move(pending_);
    pending_.clear();
    for (ShareCallback& cb : closing)
        if (cb) cb(ShareResult::Unknown, "");
}

RgbImage SdlDevice::captureFrame() {
    const glm::ivec2 size = surface_.drawableSize();
    return readFramebuffer(size.x, size.y);
}

SdlHaptics::SdlHaptics() {
    // Nothing to vibrate is the common case on a desktop: no message.
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return;
    initialised_ = true;
    if (SDL_NumHaptics() < 1) return;
    SDL_Haptic* h = SDL_HapticOpen(0);
    if (h && SDL_HapticRumbleInit(h) != 0) {
        SDL_HapticClose(h);
        h = nullptr;
    }
    haptic_ = h;
}

SdlHaptics::~SdlHaptics() {
    if (haptic_) SDL_HapticClose(static_cast<SDL_Haptic*>(haptic_));
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

void SdlHaptics::pulse(int milliseconds, float strength) {
    if (!haptic_ || milliseconds <= 0) return;
    SDL_HapticRumblePlay(static_cast<SDL_Haptic*>(haptic_), std::clamp(strength, 0.f, 1.f),
                         Uint32(milliseconds));
}

}  // namespace bw
