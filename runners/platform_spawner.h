#pragma once
#include "platform/core/component.h"
#include "platform/core/type_registry.h"

namespace bw {

/// One spot of a brick field: creates its brick from the level manager's
/// template at start, hides it when a runner takes it and shows it again 2 s later.
class PlatformSpawner final : public Component {
public:
    Ref<Node> spawnedBrick;  ///< the brick this spawner made and shows or hides

    static void describe(TypeBuilder<PlatformSpawner>& b);
    void start() override;
    /// Starts the respawn routine on this spawner.
    void RespawnMethod();
    /// Hides the brick at once and shows it again after 2 s, growing in over
    /// a quarter of a second; not yet started.
    Routine RespawnRoutine();
};

}  // namespace bw
