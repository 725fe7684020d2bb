#pragma once
#include <filesystem>
#include <string>

#include "platform/services/device.h"

namespace bw {

namespace gl {
class GlSurface;
}

/// The device of the windowed game: the screen is the window's drawable (in
/// pixels, so it follows resizes and high-DPI scaling), frames are captured
/// from the GL back buffer, addresses go to SDL_OpenURL (the system's handler,
/// never a shell), and the cache folder is the user's cache folder for the
/// game. Desktop machines are taken as reachable over the local network.
class SdlDevice final : public Device {
public:
    /// A device for `surface`, which must outlive it; `appName` names the
    /// app's folder in the user's cache folder.
    SdlDevice(gl::GlSurface& surface, std::string appName);

    int screenWidth() const override;
    int screenHeight() const override;
    Reachability reachability() const override { return Reachability::ViaLocalAreaNetwork; }
    std::filesystem::path cacheDir() const override;
    void openUrl(const std::string& address) override;
    /// Reads the back buffer; call it at the end of a frame, before it is shown.
    RgbImage captureFrame() override;

private:
    gl::GlSurface& surface_;
    std::string appName_;
    mutable std::filesystem::path cache_;
};

}  // namespace bw
