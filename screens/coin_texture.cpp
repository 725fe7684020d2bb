#include "screens/coin_texture.h"

#include <algorithm>
#include <cmath>

namespace bw {

namespace {

// Cubic ease from 0 at `from` to 1 at `to`; either order.
float ramp(float from, float to, float x) {
    const float t = std::clamp((x - from) / (to - from), 0.f, 1.f);
    return t * t * (3.f - 2.f * t);
}

uint8_t toByte(float v) {
    return uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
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
