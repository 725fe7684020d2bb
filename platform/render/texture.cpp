#include "platform/render/texture.h"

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
        paint_ = nullptr;
        checkSize(width_, height_, pixels_);
    }
    return pixels_;
}

void Texture::setPixels(int width, int height, std::vector<uint8_t> pixels) {
    checkSize(width, height, pixels);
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
    const uint8_t* p = &px[(size_t(y) * size_t(width_) + size_t(x)) * 4];
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

namespace {

// Cubic ease from 0 at `from` to 1 at `to`; either order.
float ramp(float from, float to, float x) {
    const float t = std::clamp((x - from) / (to - from), 0.f, 1.f);
    return t * t * (3.f - 2.f * t);
}

uint8_t toByte(float v) {
    return uint8_t(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
}

}  // namespace

std::shared_ptr<Texture> makeCoinTexture(std::string name, int size, Color gold) {
    size = std::max(size, 8);
    auto paint = [size, gold] {
        // Half a pixel inside the image's edge, so the soft edge is never cut.
        const float radius = 0.5f * float(size) - 0.5f;
        const float pixel = 1.f / radius;  // one pixel, in radii
        const Vec3 base(gold);
        const Vec3 rimShade = base * 0.62f, rimLit = glm::mix(base, Vec3(1.f), 0.1f) * 0.92f;
        const Vec3 faceTop = glm::mix(base, Vec3(1.f), 0.16f), faceBottom = base * 0.9f;
        const Vec3 groove = base * 0.5f;
        const Vec2 light = glm::normalize(Vec2(-1.f, -1.f));  // from the upper left; rows run down
        const float faceEdge = 0.76f;
        std::vector<uint8_t> px(size_t(size) * size_t(size) * 4);
        size_t o = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const Vec2 p = (Vec2(float(x), float(y)) + 0.5f - 0.5f * float(size)) / radius;
                const float d = glm::length(p);
                // How much the rim at this angle faces the light: 0 away, 1 toward.
                const float facing = 0.5f + 0.5f * (d > 1e-4f ? glm::dot(p / d, light) : 0.f);
                const Vec3 rim = glm::mix(rimShade, rimLit, facing);
                // The face is lit from above, and an engraved ring halfway out
                // reads as struck metal rather than a flat disc.
                Vec3 face = glm::mix(faceBottom, faceTop, 0.5f - 0.5f * p.y);
                const float ring = ramp(0.035f, 0.f, std::abs(d - 0.5f)) * (1.f - 0.6f * facing);
                face = glm::mix(face, groove, 0.35f * ring);
                const Vec2 fromShine = p - Vec2(-0.3f, -0.34f);
                const float shine = std::exp(-glm::dot(fromShine, fromShine) / 0.05f);
                face = glm::mix(face, Vec3(1.f), 0.55f * shine);
                Vec3 c = glm::mix(face, rim, ramp(faceEdge - pixel, faceEdge + pixel, d));
                // The dark line where the raised rim meets the face, and a
                // darker outer edge that holds the coin apart from a bright ground.
                c = glm::mix(c, groove, 0.8f * ramp(0.045f, 0.015f, std::abs(d - faceEdge)));
                c = glm::mix(c, groove, 0.6f * ramp(1.f - 4.f * pixel, 1.f, d));
                const float alpha = std::clamp((1.f - d) * radius + 0.5f, 0.f, 1.f);
                px[o++] = toByte(c.r);
                px[o++] = toByte(c.g);
                px[o++] = toByte(c.b);
                px[o++] = toByte(alpha * gold.a);
            }
        }
        return px;
    };
    return std::make_shared<Texture>(std::move(name), size, size,
                                     std::function<std::vector<uint8_t>()>(paint));
}

}  // namespace bw
