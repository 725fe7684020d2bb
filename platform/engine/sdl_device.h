#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/services/device.h"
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
