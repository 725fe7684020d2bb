#include "platform/render/gl/gpu_cache.h"

#include <algorithm>
#include <vector>

#include "platform/core/texture.h"
#include "platform/render/gl/gl_api.h"
#include "platform/render/gl/mip_chain.h"
#include "platform/render/mesh.h"

namespace bw::gl {

namespace {

// Interleaved layout: position, normal, uv, colour, then (skinned) bones and weights.
constexpr int kRigidFloats = 3 + 3 + 2 + 4;
constexpr int kSkinnedFloats = kRigidFloats + 4 + 4;

void attrib(unsigned location, int size, int stride, int offsetFloats) {
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(intptr_t(offsetFloats) * 4));
}

void releaseGpu(GpuMesh& g) {
    if (g.vao) glDeleteVertexArrays(1, &g.vao);
    if (g.vertices) glDeleteBuffers(1, &g.vertices);
    if (g.indices) glDeleteBuffers(1, &g.indices);
    g = {};
}

// Uploads interleaved rigid vertices and 32-bit indices into `g`.
void uploadRigid(GpuMesh& g, const std::vector<float>& data, const std::vector<uint32_t>& indices) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vertices);
    glGenBuffers(1, &g.indices);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vertices);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * 4), data.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
    const int stride = kRigidFloats * 4;
    attrib(kAttribPosition, 3, stride, 0);
    attrib(kAttribNormal, 3, stride, 3);
    attrib(kAttribUv, 2, stride, 6);
    attrib(kAttribColor, 4, stride, 8);
    glBindVertexArray(0);
    g.indexCount = int(indices.size());
}

// Vertices within this share of the smallest half extent of the bounding
// box's surface make a mesh box-like (rounded edges reach about 0.3 of their radius in).
constexpr float kBoxLikeDepth = 0.2f;

}  // namespace

GpuCache::GpuCache() {
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    // Sampled as an uploaded texture is (mip-mapped: 2 x 2 above 1 x 1, the
    // same filters and wrapping): a software rasteriser compiles a shader
    // variant for each kind of texture a draw reads, so an empty slot then
    // costs no variant of its own (three fewer before a level's first
    // frame). White stays white under any filter.
    const uint8_t px[16] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexImage2D(GL_TEXTURE_2D, 1, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    setSampling();
}

void GpuCache::setSampling() {
    // Bilinear within the nearest mip level: half the texel reads of
    // trilinear, which a software rasteriser feels, and the generated
    // textures are soft enough not to show the level steps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

GpuCache::~GpuCache() {
    for (auto& [key, e] : meshes_) release(e);
    for (auto& [key, e] : textures_)
        if (e.id) glDeleteTextures(1, &e.id);
    glDeleteTextures(1, &white_);
}

void GpuCache::release(MeshEntry& e) {
    releaseGpu(e.gpu);
    releaseGpu(e.proxy);
    e.proxyVersion = 0;
}

const GpuMesh* GpuCache::mesh(const std::shared_ptr<Mesh>& mesh) {
    if (!mesh) return nullptr;
    MeshEntry& e = meshes_[mesh.get()];
    // A new asset at the address of a dead one starts again from nothing.
    if (e.asset.lock() != mesh) {
        release(e);
        e.asset = mesh;
        e.version = 0;
    }
    if (e.version != mesh->version()) {
        upload(e, *mesh);
        e.version = mesh->version();
    }
    return e.ok ? &e.gpu : nullptr;
}

void GpuCache::upload(MeshEntry& e, const Mesh& m) {
    e.ok = false;
    if (m.vertexCount() == 0 || m.indices().empty() || !m.validate().empty()) return;
    const bool skinned = m.isSkinned() && int(m.skin().size()) == m.vertexCount();
    const int floats = skinned ? kSkinnedFloats : kRigidFloats;
    std::vector<float> data(size_t(m.vertexCount()) * size_t(floats));
    const bool hasN = m.normals().size() == m.positions().size();
    const bool hasUv = m.uvs().size() == m.positions().size();
    const bool hasC = m.colors().size() == m.positions().size();
    for (int i = 0; i < m.vertexCount(); ++i) {
        float* v = &data[size_t(i) * size_t(floats)];
        const Vec3 p = m.positions()[size_t(i)];
        const Vec3 n = hasN ? m.normals()[size_t(i)] : kUp;
        const Vec2 uv = hasUv ? m.uvs()[size_t(i)] : Vec2(0.f);
        const Color c = hasC ? m.colors()[size_t(i)] : Color(1.f);
        const float row[kRigidFloats] = {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y, c.r, c.g, c.b, c.a};
        std::copy(row, row + kRigidFloats, v);
        if (skinned) {
            const VertexSkin& s = m.skin()[size_t(i)];
            for (int k = 0; k < 4; ++k) v[kRigidFloats + k] = float(s.bones[size_t(k)]);
            for (int k = 0; k < 4; ++k) v[kRigidFloats + 4 + k] = s.weights[k];
        }
    }
    if (!e.gpu.vao) {
        glGenVertexArrays(1, &e.gpu.vao);
        glGenBuffers(1, &e.gpu.vertices);
        glGenBuffers(1, &e.gpu.indices);
    }
    glBindVertexArray(e.gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, e.gpu.vertices);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * 4), data.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.gpu.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices().size() * 4), m.indices().data(),
                 GL_STATIC_DRAW);
    const int stride = floats * 4;
    attrib(kAttribPosition, 3, stride, 0);
    attrib(kAttribNormal, 3, stride, 3);
    attrib(kAttribUv, 2, stride, 6);
    attrib(kAttribColor, 4, stride, 8);
    if (skinned) {
        attrib(kAttribBones, 4, stride, 12);
        attrib(kAttribWeights, 4, stride, 16);
    } else {
        glDisableVertexAttribArray(kAttribBones);
        glDisableVertexAttribArray(kAttribWeights);
    }
    glBindVertexArray(0);
    e.gpu.indexCount = int(m.indices().size());
    e.gpu.skinned = skinned;
    e.ok = true;
    uploaded_ += int64_t(data.size() * 4 + m.indices().size() * 4);
}

const GpuMesh* GpuCache::proxy(const std::shared_ptr<Mesh>& mesh) {
    if (!this->mesh(mesh)) return nullptr;
    MeshEntry& e = meshes_[mesh.get()];
    if (e.proxyVersion != mesh->version()) {
        releaseGpu(e.proxy);
        makeProxy(e, *mesh);
        e.proxyVersion = mesh->version();
    }
    return e.proxy.vao ? &e.proxy : nullptr;
}

void GpuCache::makeProxy(MeshEntry& e, const Mesh& m) {
    if (m.isSkinned()) return;
    const Bounds& b = m.bounds();
    const Vec3 half = b.size() * 0.5f, centre = b.center();
    const float smallest = std::min({half.x, half.y, half.z});
    if (smallest <= 0) return;
    Color sum(0.f);
    for (size_t i = 0; i < m.positions().size(); ++i) {
        const Vec3 d = glm::abs(m.positions()[i] - centre);
        const float depth = std::min({half.x - d.x, half.y - d.y, half.z - d.z});
        if (depth > smallest * kBoxLikeDepth) return;
        sum += m.colors().size() == m.positions().size() ? m.colors()[i] : Color(1.f);
    }
    const Color c = sum / float(std::max<size_t>(m.positions().size(), 1));
    // Six faces, four corners each, wound as Mesh documents (outward by cross(b − a, c − a)).
    std::vector<float> data;
    std::vector<uint32_t> idx;
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.f, 1.f}) {
            Vec3 n(0.f);
            n[axis] = sign;
            const Vec3 u = axis == 1 ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
            const Vec3 v = glm::cross(n, u);
            const auto base = uint32_t(data.size() / kRigidFloats);
            const Vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (const Vec2& k : corners) {
                const Vec3 p = centre + (n + u * k.x + v * k.y) * half;
                const float row[kRigidFloats] = {
                    p.x, p.y, p.z, n.x, n.y, n.z, (k.x + 1) * 0.5f, (1 - k.y) * 0.5f, c.r, c.g, c.b, c.a};
                data.insert(data.end(), row, row + kRigidFloats);
            }
            // cross(u, v) = n would wind outward for (0, 1, 2); the order below follows it.
            const uint32_t quad[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
            idx.insert(idx.end(), quad, quad + 6);
        }
    uploadRigid(e.proxy, data, idx);
}

unsigned GpuCache::texture(const std::shared_ptr<Texture>& texture) {
    if (!texture) return white_;
    TextureEntry& e = textures_[texture.get()];
    if (e.asset.lock() != texture) {
        e.asset = texture;
        e.version = 0;
    }
    if (e.version != texture->version()) {
        upload(e, *texture);
        e.version = texture->version();
    }
    return e.id ? e.id : white_;
}

void GpuCache::upload(TextureEntry& e, const Texture& t) {
    // Headless-only data keeps the size without pixels: it draws white.
    if (t.pixels().empty() || t.width() <= 0 || t.height() <= 0) {
        if (e.id) glDeleteTextures(1, &e.id);
        e.id = 0;
        return;
    }
    if (!e.id) glGenTextures(1, &e.id);
    glBindTexture(GL_TEXTURE_2D, e.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Rows run from the top (v = 0) as in the asset, so texture coordinates
    // are used unflipped.
    int w = t.width(), h = t.height();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.pixels().data());
    if (isPowerOfTwo(w) && isPowerOfTwo(h)) {
        // The levels are made here, not by glGenerateMipmap: llvmpipe's runs
        // its blitter, whose first use in a process compiles code that no
        // cache keeps (about 100 ms of a level's first frame).
        std::vector<uint8_t> level;
        const std::vector<uint8_t>* above = &t.pixels();
        for (int i = 1; w > 1 || h > 1; ++i) {
            level = halveRgba(*above, w, h);
            w = std::max(w / 2, 1);
            h = std::max(h / 2, 1);
            glTexImage2D(GL_TEXTURE_2D, i, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
            above = &level;
        }
    } else {
        glGenerateMipmap(GL_TEXTURE_2D);
    }
    setSampling();
    uploaded_ += int64_t(t.pixels().size());
}

void GpuCache::collect() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.asset.expired()) {
            release(it->second);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.asset.expired()) {
            if (it->second.id) glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

int64_t GpuCache::takeUploads() {
    const int64_t n = uploaded_;
    uploaded_ = 0;
    return n;
}

}  // namespace bw::gl
