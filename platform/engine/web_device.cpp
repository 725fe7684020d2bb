/*
 * Puts the engine's device, vibration and share interfaces on top of a browser page, through C
 * functions implemented in JavaScript. Device calls ask the page or the surface afresh each time
 * and keep no answer. Sharing is spread over time: `open` hands files and texts to the page under
 * a new id and stores the callback, and later calls of `tick` poll that id until an answer comes.
 * The id is the only link between the two sides, so both must drop it together.
 */
#include "platform/engine/web_device.h"

#include <emscripten/html5.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/render/gl/gl_renderer.h"
#include "platform/render/gl/gl_surface.h"

// The browser's side: platform/web/device_library.js.
extern "C" {
int bw_web_reachability();
double bw_web_safe_inset(int edge);
void bw_web_vibrate(int milliseconds);
void bw_web_open(const char* address);
void bw_web_share_add_file(int id, const char* name, const char* type, const uint8_t* bytes, int size);
void bw_web_share_open(int id, const char* title, const char* text, const char* url);
int bw_web_share_take(int id);
void bw_web_share_forget(int id);
}

namespace bw {

namespace {

// The extension is lower-cased first, so "shot.PNG" gives image/png; an unknown or absent one
// falls back to plain bytes.
std::string mimeType(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".txt") return "text/plain";
    return "application/octet-stream";
}

}  // namespace

WebDevice::WebDevice(gl::GlSurface& surface, std::string appName)
    : surface_(surface), appName_(std::move(appName)) {}

int WebDevice::screenWidth() const {
    return surface_.drawableSize().x;
}
int WebDevice::screenHeight() const {
    return surface_.drawableSize().y;
}

void WebHaptics::pulse(int milliseconds, float) {
    if (milliseconds > 0) bw_web_vibrate(milliseconds);
}

ScreenInsets WebDevice::safeInsets() const {
    // CSS pixels to drawable pixels: the canvas's backing store is the page's
    // size times its pixel ratio.
    const double ratio = emscripten_get_device_pixel_ratio();
    auto edge = [ratio](int e) { return float(bw_web_safe_inset(e) * ratio); };
    // Filled by position: the page's edge numbers are reordered here to fit the fields of
    // `ScreenInsets`, so a change to either order must be matched in this line.
    return {edge(3), edge(1), edge(0), edge(2)};
}

Reachability WebDevice::reachability() const {
    switch (bw_web_reachability()) {
        case 0:
            return Reachability::NotReachable;
        case 1:
            return Reachability::ViaCarrierData;
        // Any answer but 0 or 1 counts as a local network.
        default:
            return Reachability::ViaLocalAreaNetwork;
    }
}

std::filesystem::path WebDevice::cacheDir() const {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / appName_;
    std::error_code ec;
    // With an error code the call does not throw when the folder cannot be made; the path is
    // returned all the same.
    std::filesystem::create_directories(dir, ec);
    return dir;
}

void WebDevice::openUrl(const std::string& address) {
    if (!isWebAddress(address)) {
        std::fprintf(stderr, "device: not opening '%s': a page opens http and https addresses only\n",
                     address.c_str());
        return;
    }
    // The check above has ruled out a NUL, so `c_str` passes the whole address.
    bw_web_open(address.c_str());
}

RgbImage WebDevice::captureFrame() {
    const glm::ivec2 size = surface_.drawableSize();
    return readFramebuffer(size.x, size.y);
}

WebShareSheet::~WebShareSheet() {
    // Sheets still unanswered are dropped on the page's side too; their callbacks are destroyed
    // without being called.
    for (const auto& entry : waiting_) bw_web_share_forget(entry.first);
}

void WebShareSheet::open(ShareRequest request) {
    const int id = next_++;
    for (const std::filesystem::path& file : request.files) {
        std::ifstream in(file, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // An empty file looks the same as an unreadable one here and is left out too.
        if (bytes.empty()) {
            std::fprintf(stderr, "share: '%s' could not be read; shared without it\n", file.string().c_str());
            continue;
        }
        // The name, type and bytes are freed once this iteration ends, so the page cannot keep
        // these pointers for later.
        bw_web_share_add_file(id, file.filename().string().c_str(), mimeType(file).c_str(), bytes.data(),
                              int(bytes.size()));
    }
    waiting_.emplace(id, std::move(request.onResult));
    bw_web_share_open(id, request.subject.c_str(), request.text.c_str(), request.link.c_str());
}

void WebShareSheet::tick() {
    // Callbacks may open new sheets: collect the answers first.
    std::vector<std::pair<ShareCallback, ShareResult>> answered;
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        const int result = bw_web_share_take(it->first);
        // Negative means no answer yet: the entry stays for the next tick.
        if (result < 0) {
            ++it;
            continue;
        }
        const ShareResult r = result == 0   ? ShareResult::Shared
                              : result == 1 ? ShareResult::NotShared
                                            : ShareResult::Unknown;
        // Moved out before the erase, which destroys the map's entry.
        answered.emplace_back(std::move(it->second), r);
        it = waiting_.erase(it);
    }
    for (auto& [callback, result] : answered)
        if (callback) callback(result, "");
}

}  // namespace bw
