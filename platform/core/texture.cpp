/*
 * Holds an RGBA8 image whose bytes are either given up front or made by a stored painter the first
 * time pixels() is called. Every read goes through pixels(), so pixel() also triggers a pending
 * painter.
 */
#include "platform/core/texture.h"

#include <algorithm>
#include <cmath>

#include "platform/core/assert.h"

namespace bw {

namespace {
void checkSize(int width, int height, const std::vector<uint8_t>& pixels) {
    BW_ASSERT(width >= 0 && height >= 0, "texture with a negative size");
    BW_ASSERT(pixels.empty() || pixels.size() == size_t(width) * size_t(height) * 4,
              "texture pixel data does not match its size");
}
}  // namespace

Texture::Texture(std::string name, int width, int height, std::vector<uint8_t> pixels)
    : name_(std::move(name)), width_(width), height_(height), pixels_(std::move(pixels)) {
    checkSize(width_, height_, pixels_);
}

Texture::Texture(std::string name, int width, int height, std::function<std::vector<uint8_t>()> paint)
    : name_(std::move(name)), width_(width), height_(height), paint_(std::move(paint)) {}

const std::vector<uint8_t>& Texture::pixels() const {
    if (paint_) {
        pixels_ = paint_();
        // Dropping the painter makes later calls return the same bytes without painting again.
        paint_ = nullptr;
        checkSize(width_, height_, pixels_);
    }
    return pixels_;
}

void Texture::setPixels(int width, int height, std::vector<uint8_t> pixels) {
    checkSize(width, height, pixels);
    // A painter still pending would overwrite the new pixels on the next read.
    paint_ = nullptr;
    width_ = width;
    height_ = height;
    pixels_ = std::move(pixels);
    ++version_;
}

uint32_t Texture::pixel(int x, int y) const {
    const std::vector<uint8_t>& px = pixels();
    if (px.empty() || x < 0 || y < 0 || x >= width_ || y >= height_) {
        fail("texture pixel out of range");
        return 0;
    }
    // In a texture 4 wide, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
    const uint8_t* p = &px[(size_t(y) * size_t(width_) + size_t(x)) * 4];
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

}  // namespace bw
