#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace bw {

/// An RGBA8 image asset, shared through std::shared_ptr and registered by name
/// in the AssetLibrary. Rows run from the top (v = 0) down; each pixel is four
/// bytes r, g, b, a. Headless runs may keep the pixels empty and only the size:
/// nothing on the CPU side reads them except our own tools and tests.
class Texture {
public:
    /// A texture of `width` × `height` pixels; `pixels` is empty or holds
    /// exactly width × height × 4 bytes (anything else is a loud failure).
    Texture(std::string name, int width, int height, std::vector<uint8_t> pixels = {});
    /// A texture whose pixels `paint` makes on first use (width × height × 4
    /// bytes), so a headless run that never reads them never pays for them.
    Texture(std::string name, int width, int height, std::function<std::vector<uint8_t>()> paint);

    /// The name the AssetLibrary and scene files know it by.
    const std::string& name() const { return name_; }
    /// Width in pixels.
    int width() const { return width_; }
    /// Height in pixels.
    int height() const { return height_; }
    /// The RGBA8 bytes, row by row from the top; empty when headless data only.
    const std::vector<uint8_t>& pixels() const;
    /// Replaces size and pixels (same rule as the constructor) and bumps `version`.
    void setPixels(int width, int height, std::vector<uint8_t> pixels);
    /// Pixel (x, y) as packed 0xRRGGBBAA; the pixels must be present and (x, y) in range.
    uint32_t pixel(int x, int y) const;
    /// Bumped by every change, so a renderer knows when to upload again.
    uint32_t version() const { return version_; }

private:
    std::string name_;
    int width_ = 0;
    int height_ = 0;
    mutable std::vector<uint8_t> pixels_;
    mutable std::function<std::vector<uint8_t>()> paint_;  // pending pixels, made on first read
    uint32_t version_ = 1;
};

}  // namespace bw
