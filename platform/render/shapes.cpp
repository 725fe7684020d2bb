#include "platform/render/shapes.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace bw {

namespace {

constexpr float kPi = 3.14159265358979f;

/// Vertex and index lists gathered before they go into a Mesh in one go.
struct Builder {
    std::vector<Vec3> positions, normals;
    std::vector<Vec2> uvs;
    std::vector<uint32_t> indices;

    uint32_t vertex(Vec3 p, Vec3 n, Vec2 uv) {
        positions.push_back(p);
        normals.push_back(n);
        uvs.push_back(uv);
        return uint32_t(positions.size() - 1);
    }
    void triangle(uint32_t a, uint32_t b, uint32_t c) { indices.insert(indices.end(), {a, b, c}); }
    std::shared_ptr<Mesh> finish(std::string name) {
        auto mesh = std::make_shared<Mesh>(std::move(name));
        mesh->setPositions(std::move(positions));
        mesh->setNormals(std::move(normals));
        mesh->setUvs(std::move(uvs));
        mesh->setIndices(std::move(indices));
        return mesh;
    }
};

/// One face of a box: outward normal n, in-face axes u and v with cross(u, v) = n.
struct Face {
    Vec3 n, u, v;
};
constexpr Face kFaces[6] = {
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
};

/// Sample coordinates across one box axis of half length h: the two ends, and
/// with rounding `steps` points inside each corner band spaced by equal angle.
std::vector<float> axisSamples(float h, float r, int steps) {
    if (r <= 0.f) return {-h, h};
    std::vector<float> s;
    const float inner = h - r;
    // A face covers 45° of each rounded edge; tan spaces the points evenly in angle.
    for (int k = steps; k >= 0; --k) s.push_back(-inner - r * std::tan(kPi / 4 * float(k) / float(steps)));
    for (int k = 0; k <= steps; ++k) s.push_back(inner + r * std::tan(kPi / 4 * float(k) / float(steps)));
    if (inner <= 0.f) s.erase(s.begin() + steps + 1);  // both bands meet in the middle
    return s;
}

float component(Vec3 v, Vec3 axis) {
    return std::fabs(glm::dot(v, axis));
}

/// Box faces as grids; with a radius each grid point is pushed onto the
/// rounded surface (inner box + radius along the offset), which gives its normal.
std::shared_ptr<Mesh> boxMesh(std::string name, Vec3 size, float radius, int steps) {
    const Vec3 half = glm::abs(size) * 0.5f;
    radius = std::clamp(radius, 0.f, std::min({half.x, half.y, half.z}));
    const Vec3 inner = half - Vec3(radius);
    Builder b;
    for (const Face& f : kFaces) {
        const float hu = component(half, f.u), hv = component(half, f.v), hn = component(half, f.n);
        const std::vector<float> su = axisSamples(hu, radius, steps), sv = axisSamples(hv, radius, steps);
        const uint32_t base = uint32_t(b.positions.size());
        for (float tv : sv) {
            for (float tu : su) {
                Vec3 p = f.u * tu + f.v * tv + f.n * hn;
                Vec3 n = f.n;
                if (radius > 0.f) {
                    Vec3 core = glm::clamp(p, -inner, inner);
                    n = glm::normalize(p - core);
                    p = core + n * radius;
                }
                b.vertex(p, n, {(tu + hu) / (2 * hu), 1.f - (tv + hv) / (2 * hv)});
            }
        }
        const uint32_t cols = uint32_t(su.size());
        for (uint32_t j = 0; j + 1 < sv.size(); ++j) {
            for (uint32_t i = 0; i + 1 < cols; ++i) {
                uint32_t a = base + j * cols + i;
                b.triangle(a, a + 1, a + cols + 1);
                b.triangle(a, a + cols + 1, a + cols);
            }
        }
    }
    return b.finish(std::move(name));
}

/// Latitude/longitude surface: a sphere, or with `halfSpan` > 0 a capsule whose
/// equator ring is doubled and pulled apart by the cylinder between the caps.
std::shared_ptr<Mesh> latLongMesh(std::string name, float radius, float halfSpan, int segments, int rings) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    const bool capsule = halfSpan > 0.f;
    if (capsule && rings % 2) ++rings;
    const float cap = kPi / 2 * radius;
    const float length = 2 * cap + 2 * halfSpan;
    Builder b;
    // Each profile row: polar angle, vertical offset and distance along the profile.
    struct Row {
        float phi, offset, arc;
    };
    std::vector<Row> rows;
    for (int i = 0; i <= rings; ++i) {
        float phi = kPi * float(i) / float(rings);
        if (!capsule) {
            rows.push_back({phi, 0.f, radius * phi});
            continue;
        }
        if (2 * i <= rings) rows.push_back({phi, halfSpan, radius * phi});
        if (2 * i >= rings) rows.push_back({phi, -halfSpan, radius * phi + 2 * halfSpan});
    }
    const uint32_t cols = uint32_t(segments) + 1;
    for (const Row& r : rows) {
        for (uint32_t j = 0; j < cols; ++j) {
            float theta = 2 * kPi * float(j) / float(segments);
            Vec3 n{std::sin(r.phi) * std::cos(theta), std::cos(r.phi), std::sin(r.phi) * std::sin(theta)};
            if (r.phi == 0.f || r.phi == kPi) n = {0.f, std::cos(r.phi), 0.f};
            b.vertex(n * radius + Vec3(0, r.offset, 0), n, {float(j) / float(segments), r.arc / length});
        }
    }
    const uint32_t rowCount = uint32_t(rows.size());
    for (uint32_t i = 0; i + 1 < rowCount; ++i) {
        for (uint32_t j = 0; j + 1 < cols; ++j) {
            uint32_t a = i * cols + j, bl = a + cols, c = bl + 1, d = a + 1;
            // The pole rows collapse to a point: keep only the triangle with area.
            if (i + 2 < rowCount) b.triangle(a, c, bl);
            if (i > 0) b.triangle(a, d, c);
        }
    }
    return b.finish(std::move(name));
}

uint8_t toByte(float c) {
    return uint8_t(std::lround(std::clamp(c, 0.f, 1.f) * 255.f));
}

/// A texture whose pixel (x, y) is `colorAt(x, y)`.
/// Painted on first use: a headless run never reads the pixels, so it never
/// pays for them. `colorAt` is kept by value until then.
template <class F>
std::shared_ptr<Texture> paint(std::string name, int width, int height, F colorAt) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    return std::make_shared<Texture>(std::move(name), width, height,
                                     std::function<std::vector<uint8_t>()>([width, height, colorAt]() {
                                         std::vector<uint8_t> px(size_t(width) * size_t(height) * 4);
                                         size_t o = 0;
                                         for (int y = 0; y < height; ++y) {
                                             for (int x = 0; x < width; ++x) {
                                                 Color c = colorAt(x, y);
                                                 for (int k = 0; k < 4; ++k) px[o++] = toByte(c[k]);
                                             }
                                         }
                                         return px;
                                     }));
}

/// Lattice value in 0..1 for integer point (x, y): a 32-bit integer hash.
float latticeValue(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return float(h >> 8) / float(1u << 24);
}

/// Smooth value noise over a lattice of `cells` per side that wraps around.
float valueNoise(float u, float v, int cells, uint32_t seed) {
    float x = u * float(cells), y = v * float(cells);
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float fx = x - float(x0), fy = y - float(y0);
    auto wrap = [cells](int i) { return uint32_t(((i % cells) + cells) % cells); };
    auto at = [&](int i, int j) { return latticeValue(wrap(i), wrap(j), seed); };
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

}  // namespace

std::shared_ptr<Mesh> makeBox(std::string name, Vec3 size) {
    return boxMesh(std::move(name), size, 0.f, 1);
}

std::shared_ptr<Mesh> makeRoundedBox(std::string name, Vec3 size, float radius, int segments) {
    return boxMesh(std::move(name), size, radius, std::max(segments, 1));
}

std::shared_ptr<Mesh> makeCylinder(std::string name, float radius, float height, int segments) {
    segments = std::max(segments, 3);
    const float h = height * 0.5f;
    Builder b;
    const uint32_t cols = uint32_t(segments) + 1;
    for (int row = 0; row < 2; ++row) {
        float y = row == 0 ? h : -h;
        for (uint32_t j = 0; j < cols; ++j) {
            float theta = 2 * kPi * float(j) / float(segments);
            Vec3 n{std::cos(theta), 0.f, std::sin(theta)};
            b.vertex(n * radius + Vec3(0, y, 0), n, {float(j) / float(segments), float(row)});
        }
    }
    for (uint32_t j = 0; j + 1 < cols; ++j) {
        uint32_t a = j, bl = j + cols, c = bl + 1, d = j + 1;
        b.triangle(a, c, bl);
        b.triangle(a, d, c);
    }
    // Caps get vertices of their own so the rim stays a hard edge.
    for (int side = 0; side < 2; ++side) {
        const float sign = side == 0 ? 1.f : -1.f;
        const Vec3 n{0.f, sign, 0.f};
        const uint32_t centre = b.vertex({0, sign * h, 0}, n, {0.5f, 0.5f});
        for (int j = 0; j < segments; ++j) {
            float theta = 2 * kPi * float(j) / float(segments);
            float cx = std::cos(theta), cz = std::sin(theta);
            b.vertex({cx * radius, sign * h, cz * radius}, n, {0.5f + 0.5f * cx, 0.5f - 0.5f * sign * cz});
        }
        for (uint32_t j = 0; j < uint32_t(segments); ++j) {
            uint32_t p0 = centre + 1 + j, p1 = centre + 1 + (j + 1) % uint32_t(segments);
            if (side == 0)
                b.triangle(centre, p1, p0);
            else
                b.triangle(centre, p0, p1);
        }
    }
    return b.finish(std::move(name));
}

std::shared_ptr<Mesh> makePlane(std::string name, Vec2 size, int subdivisions) {
    subdivisions = std::max(subdivisions, 1);
    const uint32_t cols = uint32_t(subdivisions) + 1;
    Builder b;
    for (uint32_t j = 0; j < cols; ++j) {
        for (uint32_t i = 0; i < cols; ++i) {
            float u = float(i) / float(subdivisions), v = float(j) / float(subdivisions);
            // Rows run from the far edge (+z) toward the near one, matching the box's top face.
            b.vertex({(u - 0.5f) * size.x, 0.f, (0.5f - v) * size.y}, kUp, {u, v});
        }
    }
    for (uint32_t j = 0; j + 1 < cols; ++j) {
        for (uint32_t i = 0; i + 1 < cols; ++i) {
            uint32_t a = j * cols + i;
            b.triangle(a, a + 1, a + cols + 1);
            b.triangle(a, a + cols + 1, a + cols);
        }
    }
    return b.finish(std::move(name));
}

std::shared_ptr<Mesh> makeSphere(std::string name, float radius, int segments, int rings) {
    return latLongMesh(std::move(name), radius, 0.f, segments, rings);
}

std::shared_ptr<Mesh> makeCapsule(std::string name, float radius, float height, int segments, int rings) {
    return latLongMesh(std::move(name), radius, std::max(height * 0.5f - radius, 0.f), segments, rings);
}

std::shared_ptr<Texture> makeSolidTexture(std::string name, int width, int height, Color color) {
    return paint(std::move(name), width, height, [=](int, int) { return color; });
}

std::shared_ptr<Texture> makeCheckerTexture(std::string name, int width, int height, int cells, Color a,
                                            Color b) {
    cells = std::max(cells, 1);
    return paint(std::move(name), width, height, [=](int x, int y) {
        int cx = x * cells / std::max(width, 1), cy = y * cells / std::max(height, 1);
        return (cx + cy) % 2 == 0 ? a : b;
    });
}

std::shared_ptr<Texture> makeGradientTexture(std::string name, int width, int height, Color top,
                                             Color bottom) {
    return paint(std::move(name), width, height, [=](int, int y) {
        float t = height > 1 ? float(y) / float(height - 1) : 0.f;
        return top + (bottom - top) * t;
    });
}

std::shared_ptr<Texture> makeNoiseTexture(std::string name, int width, int height, Color a, Color b,
                                          uint32_t seed, int cells) {
    cells = std::max(cells, 1);
    return paint(std::move(name), width, height, [=](int x, int y) {
        float u = float(x) / float(std::max(width, 1)), v = float(y) / float(std::max(height, 1));
        // Octaves double the lattice, so each still wraps at the texture's edge.
        float n = 0.f, amplitude = 0.5f, total = 0.f;
        for (int o = 0; o < 3; ++o) {
            n += amplitude * valueNoise(u, v, cells << o, seed + uint32_t(o) * 7919u);
            total += amplitude;
            amplitude *= 0.5f;
        }
        return a + (b - a) * (n / total);
    });
}

std::shared_ptr<Mesh> makeLathe(std::string name, const std::vector<ProfilePoint>& profile, int segments) {
    segments = std::max(segments, 3);
    Builder b;
    const uint32_t cols = uint32_t(segments) + 1;
    for (size_t k = 0; k < profile.size(); ++k) {
        const ProfilePoint& p = profile[k];
        for (uint32_t j = 0; j < cols; ++j) {
            const float t = 2.f * glm::pi<float>() * float(j) / float(segments);
            const float c = std::cos(t), sn = std::sin(t);
            b.vertex(
                Vec3(p.r * c, p.y, p.r * sn), glm::normalize(Vec3(p.nr * c, p.ny, p.nr * sn)),
                Vec2(float(j) / float(segments), float(k) / float(std::max<size_t>(profile.size() - 1, 1))));
        }
    }
    for (uint32_t k = 0; k + 1 < uint32_t(profile.size()); ++k)
        for (uint32_t j = 0; j < uint32_t(segments); ++j) {
            const uint32_t a = k * cols + j, n = a + cols;
            b.triangle(a, n + 1, n);
            b.triangle(a, a + 1, n + 1);
        }
    return b.finish(std::move(name));
}

}  // namespace bw
