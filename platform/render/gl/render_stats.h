#pragma once
#include <cstdint>

namespace bw::gl {

/// What the last frame cost the GPU side, for tests and benchmarks.
struct RenderStats {
    int drawCalls = 0;      ///< glDraw* calls, shadow map and canvas included
    int instances = 0;      ///< meshes drawn in the 3D pass (each instance counted)
    int batches = 0;        ///< instanced mesh draws of the 3D pass
    int particles = 0;      ///< particles drawn, world and canvas
    int glyphs = 0;         ///< text glyphs drawn, world and canvas
    int64_t triangles = 0;  ///< mesh triangles of the 3D pass (instances × mesh), shadow map excluded

    void clear() { *this = RenderStats{}; }
};

}  // namespace bw::gl
