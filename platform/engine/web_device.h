#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/services/device.h"
#include "platform/services/haptics.h"
#include "platform/services/share.h"

namespace bw {

namespace gl {
class GlSurface;
}

/// The device of the game in a browser page: the screen is the canvas's
/// drawing buffer, frames are captured from the WebGL back buffer,
/// reachability is the browser's `navigator.onLine` (carrier data when the
/// browser says the connection is cellular), and addresses open in a new tab
/// with no handle back to the game's page. Only http and https addresses are
/// opened: any other scheme (a script address above all) is refused with a
/// line on stderr. The cache folder is in the page's memory.
class WebDevice final : public Device {
public:
    /// A device for `surface`, which must outlive it; `appName` names the cache folder.
    WebDevice(gl::GlSurface& surface, std::string appName);

    int screenWidth() const override;
    int screenHeight() const override;
    /// Asks the browser each time: it keeps `navigator.onLine` current from the network's events.
    Reachability reachability() const override;
    /// The page's safe-area insets (its notch and bars), in drawable pixels.
    ScreenInsets safeInsets() const override;
    std::filesystem::path cacheDir() const override;
    void openUrl(const std::string& address) override;
    /// Reads the back buffer; call it at the end of a frame, before it is shown.
    RgbImage captureFrame() override;

private:
    gl::GlSurface& surface_;
    std::string appName_;
};

/// True if `address` is an http or https address with something after the
/// scheme (the scheme compared without case) and no NUL. Header-only, so the
/// native suite checks the rule the page applies.
inline bool isWebAddress(std::string_view address) {
    if (address.find('\0') != std::string_view::npos) return false;
    auto hasScheme = [address](std::string_view scheme) {
        if (address.size() <= scheme.size()) return false;
        for (std::size_t i = 0; i < scheme.size(); ++i) {
            const char c = address[i];
            if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != scheme[i]) return false;
        }
        return true;
    };
    return hasScheme("http://") || hasScheme("https://");
}

/// The browser's share sheet (the Web Share API) with the request's files,
/// text and link, where the browser can share files; elsewhere the files are
/// downloaded. Results come back from the browser later and are delivered
/// from `tick`: Shared, NotShared when the player closed the sheet (or there
/// was nothing the page could do), Unknown for a download or a failed share.
/// The browser's vibration call (`navigator.vibrate`), where the browser has
/// it (phones' browsers mostly); elsewhere pulses do nothing. Strength is the
/// device's own.
class WebHaptics final : public Haptics {
public:
    void pulse(int milliseconds, float strength) override;
};

class WebShareSheet final : public ShareSheet {
public:
    WebShareSheet() = default;
    ~WebShareSheet() override;
    WebShareSheet(const WebShareSheet&) = delete;
    WebShareSheet& operator=(const WebShareSheet&) = delete;

    void open(ShareRequest request) override;
    void tick() override;

private:
    int next_ = 1;
    std::map<int, ShareCallback> waiting_;
};

}  // namespace bw
