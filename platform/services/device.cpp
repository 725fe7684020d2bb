#include "platform/services/device.h"

#include <stb/stb_image_write.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace bw {

std::string_view reachabilityName(Reachability r) {
    switch (r) {
        case Reachability::NotReachable:
            return "NotReachable";
        case Reachability::ViaCarrierData:
            return "ViaCarrierData";
        case Reachability::ViaLocalAreaNetwork:
            return "ViaLocalAreaNetwork";
    }
    return "";
}

bool isPlainFileName(std::string_view name) {
    // Names come from scene data and could come from outside; anything that
    // could climb out of the folder or name another root is refused.
    if (name.find("..") != std::string_view::npos) return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == ':' || c == '\0') return false;
    return true;
}

std::optional<std::filesystem::path> Device::cacheFile(std::string_view fileName) const {
    if (!isPlainFileName(fileName)) return std::nullopt;
    return cacheDir() / std::filesystem::path(std::string(fileName));
}

bool Device::writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    return bool(out);
}

std::vector<uint8_t> encodePng(const RgbImage& image) {
    std::vector<uint8_t> png;
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != size_t(image.width) * size_t(image.height) * 3)
        return png;
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<uint8_t>*>(context);
        const auto* bytes = static_cast<const uint8_t*>(data);
        out->insert(out->end(), bytes, bytes + size);
    };
    if (!stbi_write_png_to_func(append, &png, image.width, image.height, 3, image.pixels.data(),
                                image.width * 3))
        png.clear();
    return png;
}

std::optional<std::filesystem::path> saveScreenshot(Device& device, std::string_view fileName,
                                                    std::string& error) {
    std::optional<std::filesystem::path> path = device.cacheFile(fileName);
    if (!path) {
        error = "screenshot name '" + std::string(fileName) + "' is not a plain file name";
        return std::nullopt;
    }
    std::vector<uint8_t> png;
    {
        // The capture is released as soon as it is encoded.
        RgbImage frame = device.captureFrame();
        png = encodePng(frame);
    }
    if (png.empty()) {
        error = "screenshot could not be encoded";
        return std::nullopt;
    }
    if (!device.writeFile(*path, png)) {
        error = "screenshot could not be written to " + path->string();
        return std::nullopt;
    }
    return path;
}

HeadlessDevice::HeadlessDevice(HeadlessDeviceDef def) : def_(std::move(def)) {
    if (def_.cacheDir.empty()) {
        // One folder per device: tests run in parallel processes, and several
        // engines may live in one process.
        static int counter = 0;
        std::error_code ec;
        std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
        if (ec) tmp = ".";
        def_.cacheDir =
            tmp / ("brickway-cache-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        ownsDir_ = true;
    }
}

HeadlessDevice::~HeadlessDevice() {
    if (ownsDir_ && dirMade_) {
        std::error_code ec;
        std::filesystem::remove_all(def_.cacheDir, ec);
    }
}

std::filesystem::path HeadlessDevice::cacheDir() const {
    if (!dirMade_) {
        std::error_code ec;
        std::filesystem::create_directories(def_.cacheDir, ec);
        dirMade_ = !ec;
    }
    return def_.cacheDir;
}

bool HeadlessDevice::writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    if (writesFail_ || !Device::writeFile(path, bytes)) return false;
    written_.push_back(path);
    return true;
}

RgbImage HeadlessDevice::captureFrame() {
    ++captures_;
    RgbImage img;
    img.width = std::max(0, def_.width);
    img.height = std::max(0, def_.height);
    img.pixels.resize(size_t(img.width) * size_t(img.height) * 3);
    for (size_t i = 0; i < img.pixels.size(); i += 3) {
        img.pixels[i] = def_.frameColor[0];
        img.pixels[i + 1] = def_.frameColor[1];
        img.pixels[i + 2] = def_.frameColor[2];
    }
    return img;
}

void HeadlessDevice::setScreenSize(int width, int height) {
    def_.width = width;
    def_.height = height;
}

}  // namespace bw
