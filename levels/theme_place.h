#pragma once
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/type_registry.h"

namespace bw {

class Camera;

/// The place around the track follows the environment theme: of the
/// children of its node (one set of props per theme, in theme order) only
/// the level manager's current theme stays shown, and the camera's sky takes
/// that theme's colour from `skies`. Runs after the level manager has turned
/// the theme at its start (it comes later in the scene).
class ThemePlace final : public Component {
public:
    std::vector<Color> skies;  ///< sky colour per theme
    Ref<Camera> sky;           ///< the race camera

    static void describe(TypeBuilder<ThemePlace>& b);
    void start() override;

    /// Shows the props of `theme` and its sky; anything out of range shows theme 0.
    void show(int theme);
};

}  // namespace bw
