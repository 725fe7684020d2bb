#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/services/device.h"
#include "platform/services/haptics.h"
#include "platform/services/share.h"

namespace bw {

namespace gl {
class GlSurface;
}

/// The device of the windowed game: the screen is the window's drawable (in
/// pixels, so it follows resizes and high-DPI scaling), frames are captured
/// from the GL back buffer, addresses go to SDL_OpenURL (the system's handler,
/// never a shell), and the cache folder is the user's cache folder for the
/// game. Reachability is what the OS says (`systemReachability`), asked at
/// most every quarter second.
class SdlDevice final : public Device {
public:
    /// A device for `surface`, which must outlive it; `appName` names the
    /// app's folder in the user's cache folder.
    SdlDevice(gl::GlSurface& surface, std::string appName);

    int screenWidth() const override;
    int screenHeight() const override;
    Reachability reachability() const override;
    std::filesystem::path cacheDir() const override;
    void openUrl(const std::string& address) override;
    /// Reads the back buffer; call it at the end of a frame, before it is shown.
    RgbImage captureFrame() override;

private:
    gl::GlSurface& surface_;
    std::string appName_;
    mutable std::filesystem::path cache_;
    mutable Reachability reach_ = Reachability::NotReachable;
    mutable uint64_t reachAskedMs_ = 0;  // SDL ticks of the last question, 0 before the first
};

/// The vibration of the window's device through SDL's haptics: a phone's
/// motor on a phone, a game pad's rumble on a desktop that has one; none
/// found, pulses do nothing. Opened when the window attaches the engine.
class SdlHaptics final : public Haptics {
public:
    SdlHaptics();
    ~SdlHaptics() override;
    SdlHaptics(const SdlHaptics&) = delete;
    SdlHaptics& operator=(const SdlHaptics&) = delete;
    void pulse(int milliseconds, float strength) override;
    /// Whether a rumble device was found.
    bool available() const { return haptic_ != nullptr; }

private:
    bool initialised_ = false;
    void* haptic_ = nullptr;  // the SDL_Haptic opened, kept out of this header like the rest of SDL
};

/// The share sheet of a desktop, which has none: it opens the folder holding
/// the shared file in the desktop's file manager (through SDL_OpenURL) and
/// closes on the next tick with the result Unknown and no app, since nothing
/// tells whether the player passed the picture on. The web build keeps the
/// same interface with the browser's share.
class DesktopShare final : public ShareSheet {
public:
    void open(ShareRequest request) override;  ///< opens the first file's folder
    void tick() override;                      ///< closes the sheets opened before this tick

private:
    std::vector<ShareCallback> pending_;
};

}  // namespace bw
