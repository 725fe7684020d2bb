#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/image.h"
#include "platform/core/math.h"

namespace bw {

/// The device's internet reachability as the operating system reports it.
enum class Reachability { NotReachable, ViaCarrierData, ViaLocalAreaNetwork };

/// The name of `r` for logs ("NotReachable", …).
std::string_view reachabilityName(Reachability r);

/// The device around the game: screen, capture of the finished frame, the
/// app's temporary cache folder and file writing, handing an address to the
/// operating system, and internet reachability. SDL and GL in the window
/// build, HeadlessDevice otherwise. Owned by the Engine; main loop only.
class Device {
public:
    /// Releases the device's resources.
    virtual ~Device() = default;

    /// Width of the drawable screen in pixels.
    virtual int screenWidth() const = 0;
    /// Height of the drawable screen in pixels.
    virtual int screenHeight() const = 0;
    /// What the operating system says about the internet connection now. Makes no request of its own.
    virtual Reachability reachability() const = 0;
    /// How far in from each edge the device itself covers the screen (a notch,
    /// rounded corners, the status and navigation bars), pixels. None by default.
    virtual ScreenInsets safeInsets() const { return {}; }
    /// The app's temporary cache folder (created if missing).
    virtual std::filesystem::path cacheDir() const = 0;
    /// Writes `bytes` to `path`, replacing any earlier file; false if it could not be written.
    virtual bool writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
    /// Hands `address` to the operating system as it is (store app, browser),
    /// as one argument and never through a shell; the result is not awaited.
    virtual void openUrl(const std::string& address) = 0;
    /// The pixels of the last finished frame at the screen's current size.
    /// Call it at the end of the frame (an end-of-frame routine) so the frame is complete.
    virtual RgbImage captureFrame() = 0;

    /// `cacheDir()` joined with `fileName`, or nullopt if `fileName` could lead
    /// elsewhere: it must not contain a path separator, "..", a drive colon or a
    /// NUL. An empty base such as ".png" is a valid name.
    std::optional<std::filesystem::path> cacheFile(std::string_view fileName) const;
};

/// True if `fileName` names a file inside whatever folder it is joined to (the rule of `cacheFile`).
bool isPlainFileName(std::string_view fileName);

/// `image` encoded as PNG bytes (empty for an empty or malformed image).
std::vector<uint8_t> encodePng(const RgbImage& image);

/// Captures the last frame, encodes it as PNG and writes it as `fileName` in
/// the cache folder. Returns the file's path, or nullopt with the reason in
/// `error` (a name that is not a plain file name, an encoding or write failure).
std::optional<std::filesystem::path> saveScreenshot(Device& device, std::string_view fileName,
                                                    std::string& error);

/// One network interface as the operating system lists it.
struct NetInterface {
    std::string name;         ///< "eth0", "wlan0", "wwan0", …
    bool up = false;          ///< administratively up and running
    bool loopback = false;    ///< the loopback interface
    bool hasAddress = false;  ///< holds an IPv4 or IPv6 address
};

/// Reachability from what the OS says, without sending anything: reachable
/// when an interface that is up, not loopback and holds an address carries a
/// default route. `ipv4Routes` is the text of /proc/net/route, `ipv6Routes`
/// that of /proc/net/ipv6_route (either may be empty). Mobile data interfaces
/// ("wwan…", "rmnet…", "ccmni…") count as carrier data, any other as the local network.
Reachability reachabilityFrom(std::string_view ipv4Routes, std::string_view ipv6Routes,
                              const std::vector<NetInterface>& interfaces);

/// What this machine's OS says now (Linux: the route tables and the
/// interface list); NotReachable where neither can be read.
Reachability systemReachability();

/// Settings of the headless device.
struct HeadlessDeviceDef {
    int width = 1080;                                               ///< screen width, pixels
    int height = 1920;                                              ///< screen height, pixels
    Reachability reachability = Reachability::ViaLocalAreaNetwork;  ///< what `reachability()` answers
    /// Cache folder; empty gives a fresh folder of its own under the system's
    /// temporary folder, removed with the device.
    std::filesystem::path cacheDir{};
    uint8_t frameColor[3] = {24, 28, 40};  ///< the solid colour `captureFrame` returns
};

/// The headless device: a settable screen and reachability, real file writes
/// into its cache folder, and a record of every address it was asked to open
/// (nothing is opened).
class HeadlessDevice final : public Device {
public:
    /// A device as `def` describes; the cache folder is made on first use.
    explicit HeadlessDevice(HeadlessDeviceDef def = {});
    /// Removes its own temporary cache folder (never one given in the def).
    ~HeadlessDevice() override;
    HeadlessDevice(const HeadlessDevice&) = delete;             ///< owns a folder: not copyable
    HeadlessDevice& operator=(const HeadlessDevice&) = delete;  ///< owns a folder: not copyable

    int screenWidth() const override { return def_.width; }                   ///< as set
    int screenHeight() const override { return def_.height; }                 ///< as set
    Reachability reachability() const override { return def_.reachability; }  ///< as set
    ScreenInsets safeInsets() const override { return insets_; }              ///< as set
    std::filesystem::path cacheDir() const override;                          ///< made on first call
    bool writeFile(const std::filesystem::path& path,
                   const std::vector<uint8_t>& bytes) override;  ///< real write, recorded
    void openUrl(const std::string& address) override { opened_.push_back(address); }  ///< only recorded
    RgbImage captureFrame() override;  ///< a solid frameColor image of the screen size

    /// Resizes the screen (a rotation or a window resize), pixels.
    void setScreenSize(int width, int height);
    /// Changes what `safeInsets()` answers from now on (a phone with a notch).
    void setSafeInsets(const ScreenInsets& insets) { insets_ = insets; }
    /// Changes what `reachability()` answers from now on.
    void setReachability(Reachability r) { def_.reachability = r; }
    /// Makes every later write fail (a full disk), or succeed again.
    void setWritesFail(bool fail) { writesFail_ = fail; }
    /// Every address handed to `openUrl`, verbatim, in call order.
    const std::vector<std::string>& openedUrls() const { return opened_; }
    /// Every path written successfully, in order.
    const std::vector<std::filesystem::path>& writtenFiles() const { return written_; }
    /// Number of `captureFrame` calls.
    int captures() const { return captures_; }

private:
    HeadlessDeviceDef def_;
    ScreenInsets insets_;
    mutable bool dirMade_ = false;
    bool ownsDir_ = false;
    bool writesFail_ = false;
    std::vector<std::string> opened_;
    std::vector<std::filesystem::path> written_;
    int captures_ = 0;
};

}  // namespace bw
