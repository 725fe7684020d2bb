/*
 * Stores a mesh's vertex, index and skin arrays, derives bounds, normals and inverse bind poses
 * from them, and checks that they agree. A mesh may start with only a maker function, which
 * build() runs once to take over the contents of the mesh it returns. The setters do not check
 * their input, so validate() is the place where mismatched arrays come to light.
 */
#include "platform/render/mesh.h"

#include <fmt/format.h>

#include <cmath>
#include <utility>

namespace bw {

Mesh::Mesh(std::string name) : name_(std::move(name)) {}

std::shared_ptr<Mesh> Mesh::onFirstUse(std::string name, std::function<std::shared_ptr<Mesh>()> make) {
    auto mesh = std::make_shared<Mesh>(std::move(name));
    mesh->make_ = std::move(make);
    return mesh;
}

void Mesh::build() const {
    // Meshes are made as non-const objects; only the contents' first
    // appearance is deferred behind the const reads.
    auto* self = const_cast<Mesh*>(this);
    // The maker is cleared before it runs, so a use of this mesh from inside it does not start a
    // second build. If it returns null, the mesh stays empty and is not tried again.
    std::shared_ptr<Mesh> made = std::exchange(self->make_, nullptr)();
    if (!made) return;
    // The returned mesh may itself be deferred, so its contents are made before they are moved
    // out.
    made->fill();
    self->positions_ = std::move(made->positions_);
    self->normals_ = std::move(made->normals_);
    self->uvs_ = std::move(made->uvs_);
    self->colors_ = std::move(made->colors_);
    self->indices_ = std::move(made->indices_);
    self->skin_ = std::move(made->skin_);
    self->bones_ = std::move(made->bones_);
    self->bounds_ = made->bounds_;
    ++self->version_;
}

void Mesh::setPositions(std::vector<Vec3> positions) {
    // A deferred mesh is built before the write; otherwise a later first use would overwrite the
    // new positions with the maker's.
    fill();
    positions_ = std::move(positions);
    bounds_ = {};
    if (!positions_.empty()) {
        // Starting from a real point keeps the origin out of the box: points with x from 5 to 7
        // give a minimum of 5, not 0.
        bounds_.min = bounds_.max = positions_.front();
        for (const Vec3& p : positions_) {
            bounds_.min = glm::min(bounds_.min, p);
            bounds_.max = glm::max(bounds_.max, p);
        }
    }
    ++version_;
}

void Mesh::setNormals(std::vector<Vec3> normals) {
    fill();
    normals_ = std::move(normals);
    ++version_;
}

void Mesh::setUvs(std::vector<Vec2> uvs) {
    fill();
    uvs_ = std::move(uvs);
    ++version_;
}

void Mesh::setColors(std::vector<Color> colors) {
    fill();
    colors_ = std::move(colors);
    ++version_;
}

void Mesh::setIndices(std::vector<uint32_t> indices) {
    fill();
    indices_ = std::move(indices);
    ++version_;
}

void Mesh::setSkin(std::vector<VertexSkin> skin, std::vector<Bone> bones) {
    fill();
    skin_ = std::move(skin);
    bones_ = std::move(bones);
    ++version_;
}

// Walks the bones once from the front, chaining each rest pose onto its parent's. With a root at y
// 1 and a child 2 above it, unrotated and unscaled, the child's pose is at y 3 and its inverse
// moves points down by 3. Call it again after the rest poses change.
void Mesh::computeInverseBindPoses() {
    fill();
    // Parents come first, so each bone's mesh-space pose is ready for its children.
    std::vector<Mat4> pose(bones_.size());
    for (size_t i = 0; i < bones_.size(); ++i) {
        Bone& b = bones_[i];
        Mat4 local = glm::translate(Mat4(1.f), b.restPosition) * glm::mat4_cast(b.restRotation) *
                     glm::scale(Mat4(1.f), b.restScale);
        // A parent that does not come earlier has no pose yet, so such a bone is treated as a
        // root.
        bool hasParent = b.parent >= 0 && size_t(b.parent) < i;
        pose[i] = hasParent ? pose[size_t(b.parent)] * local : local;
        b.inverseBindPose = glm::inverse(pose[i]);
    }
    ++version_;
}

void Mesh::recalculateNormals() {
    fill();
    std::vector<Vec3> n(positions_.size(), Vec3(0.f));
    for (size_t t = 0; t + 2 < indices_.size(); t += 3) {
        uint32_t a = indices_[t], b = indices_[t + 1], c = indices_[t + 2];
        // Triangles that point past the vertices are skipped, which keeps the reads below in
        // range.
        if (a >= n.size() || b >= n.size() || c >= n.size()) continue;
        // The unnormalised cross product weights each face by its area.
        Vec3 face = glm::cross(positions_[b] - positions_[a], positions_[c] - positions_[a]);
        n[a] += face;
        n[b] += face;
        n[c] += face;
    }
    for (Vec3& v : n) {
        float len = glm::length(v);
        // A vertex without triangles, or whose faces cancel out, has no direction to normalise and
        // gets up instead of a division by zero.
        v = len > 1e-12f ? v / len : kUp;
    }
    setNormals(std::move(n));
}

std::string Mesh::validate() const {
    fill();
    const size_t count = positions_.size();
    auto sized = [&](size_t n, const char* what) -> std::string {
        // An empty array passes, since these attributes are optional.
        if (n != 0 && n != count)
            return fmt::format("mesh '{}': {} {} for {} positions", name_, n, what, count);
        return {};
    };
    for (std::string e : {sized(normals_.size(), "normals"), sized(uvs_.size(), "uvs"),
                          sized(colors_.size(), "colours"), sized(skin_.size(), "skin entries")})
        if (!e.empty()) return e;
    if (indices_.size() % 3 != 0)
        return fmt::format("mesh '{}': {} indices is not a whole number of triangles", name_,
                           indices_.size());
    for (size_t i = 0; i < indices_.size(); ++i)
        if (indices_[i] >= count)
            return fmt::format("mesh '{}': index {} is {}, past the last vertex", name_, i, indices_[i]);
    if (!skin_.empty() && bones_.empty()) return fmt::format("mesh '{}': skin without bones", name_);
    for (size_t i = 0; i < bones_.size(); ++i)
        if (bones_[i].parent >= int32_t(i) || bones_[i].parent < -1)
            return fmt::format("mesh '{}': bone '{}' comes before its parent", name_, bones_[i].name);
    for (size_t v = 0; v < skin_.size(); ++v) {
        const VertexSkin& s = skin_[v];
        float sum = s.weights.x + s.weights.y + s.weights.z + s.weights.w;
        // The tolerance lets rounded weights through: a sum of 0.9995 passes, 0.998 does not.
        if (std::fabs(sum - 1.f) > 1e-3f)
            return fmt::format("mesh '{}': weights of vertex {} sum to {}", name_, v, sum);
        for (int k = 0; k < 4; ++k)
            if (s.weights[k] > 0.f && s.bones[size_t(k)] >= bones_.size())
                return fmt::format("mesh '{}': vertex {} uses bone {} of {}", name_, v, s.bones[size_t(k)],
                                   bones_.size());
    }
    return {};
}

}  // namespace bw
