/*
 * Turns a mesh into RGBA bytes on the CPU in two passes. The first projects each triangle onto a
 * grid of n × n samples and keeps, per sample, the depth and lit colour of the nearest surface
 * plus a covered flag. The second folds each block of samples into one output pixel. The three
 * sample buffers share the index y * n + x, so both passes must compute it alike.
 */
#include "platform/render/portrait.h"

#include <algorithm>
#include <cmath>

namespace bw {

std::vector<uint8_t> paintPortrait(const Mesh& mesh, const PortraitView& view, int size) {
    // Drawn at twice the size and averaged down, so the edges come out smooth.
    constexpr int kSamples = 2;
    const int n = size * kSamples;
    std::vector<float> depth(size_t(n) * size_t(n), -1e9f);
    std::vector<Vec3> colour(size_t(n) * size_t(n), Vec3(0.f));
    std::vector<uint8_t> covered(size_t(n) * size_t(n), 0);

    const Quat turn = view.turn;
    const float span = view.top - view.bottom;
    const float centreY = (view.top + view.bottom) * 0.5f;
    // Maps the window to 0..n with y flipped so row 0 is the top; z stays in mesh units. With top
    // 1, bottom 0 and n = 128, the point (0, 1) lands at (64, 0).
    auto project = [&](Vec3 p) {
        const Vec3 q = turn * p;
        return Vec3((q.x / span + 0.5f) * float(n), (0.5f - (q.y - centreY) / span) * float(n), q.z);
    };
    const Vec3 light = view.light;

    // Positions, normals and colours are all read with the same indices, so each needs an entry
    // for every vertex used.
    const auto& pos = mesh.positions();
    const auto& nor = mesh.normals();
    const auto& col = mesh.colors();
    const auto& idx = mesh.indices();
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        const uint32_t i0 = idx[t], i1 = idx[t + 1], i2 = idx[t + 2];
        const Vec3 a = project(pos[i0]), c1 = project(pos[i1]), c2 = project(pos[i2]);
        const float area = (c1.x - a.x) * (c2.y - a.y) - (c1.y - a.y) * (c2.x - a.x);
        // Edge-on triangles cover nothing, and the weights below divide by this area.
        if (std::abs(area) < 1e-9f) continue;
        const int x0 = std::max(0, int(std::floor(std::min({a.x, c1.x, c2.x}))));
        const int x1 = std::min(n - 1, int(std::ceil(std::max({a.x, c1.x, c2.x}))));
        const int y0 = std::max(0, int(std::floor(std::min({a.y, c1.y, c2.y}))));
        const int y1 = std::min(n - 1, int(std::ceil(std::max({a.y, c1.y, c2.y}))));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const float px = float(x) + 0.5f, py = float(y) + 0.5f;
                // Dividing by the signed area cancels the winding, so triangles facing either way
                // are drawn.
                const float w1 = ((px - a.x) * (c2.y - a.y) - (py - a.y) * (c2.x - a.x)) / area;
                const float w2 = ((c1.x - a.x) * (py - a.y) - (c1.y - a.y) * (px - a.x)) / area;
                const float w0 = 1.f - w1 - w2;
                if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                const float z = w0 * a.z + w1 * c1.z + w2 * c2.z;
                const size_t k = size_t(y) * size_t(n) + size_t(x);
                // Larger z is nearer; on a tie the earlier triangle stays.
                if (z <= depth[k]) continue;
                depth[k] = z;
                const Vec3 normal = glm::normalize(turn * (nor[i0] * w0 + nor[i1] * w1 + nor[i2] * w2));
                const Vec3 base = Vec3(col[i0]) * w0 + Vec3(col[i1]) * w1 + Vec3(col[i2]) * w2;
                // Ranges from 0.55 facing away to 1.05 facing the light, hence the cap at 1 below.
                const float lit = 0.55f + 0.5f * std::max(0.f, glm::dot(normal, light));
                colour[k] = glm::min(base * lit, Vec3(1.f));
                covered[k] = 1;
            }
    }
    std::vector<uint8_t> out(size_t(size) * size_t(size) * 4, 0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Vec3 sum(0.f);
            int hits = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const size_t k = size_t(y * kSamples + sy) * size_t(n) + size_t(x * kSamples + sx);
                    if (!covered[k]) continue;
                    sum += colour[k];
                    ++hits;
                }
            uint8_t* px = &out[(size_t(y) * size_t(size) + size_t(x)) * 4];
            if (hits == 0) continue;
            // Averages covered samples only, so edges don't darken toward black; 2 hits of 4 give
            // alpha 127.
            const Vec3 c = sum / float(hits);
            px[0] = uint8_t(std::lround(c.r * 255.f));
            px[1] = uint8_t(std::lround(c.g * 255.f));
            px[2] = uint8_t(std::lround(c.b * 255.f));
            px[3] = uint8_t(255 * hits / (kSamples * kSamples));
        }
    return out;
}

}  // namespace bw
