#pragma once
// How a runner's bricks are drawn, apart from where the rules keep them: a
// carried brick's mesh sits on a child node ("Look") of the brick, so it can
// fly in from the field and a computer runner's tall stack can be drawn
// compactly while the brick itself stays where the rules put it.
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace bw {

class Material;
class Node;

namespace bricks {

/// A brick's look on its way from the field to its place on the stack.
struct BrickFlight {
    Ref<Node> look;         ///< the brick's "Look" child
    Vec3 from{0.f};         ///< where the touched field brick lay
    Quat turn{1, 0, 0, 0};  ///< how it lay
    float age = 0;          ///< seconds since it was touched
};

/// What each runner keeps for drawing its bricks.
struct StackLook {
    /// The runner's outfit colour, set when the level manager dresses it;
    /// without one the bricks keep their template's colour.
    std::optional<Color> colour;
    /// The runner's own brick material (the template's, in `colour`), made at
    /// the first brick; its laid bricks keep it.
    std::shared_ptr<Material> material;
    /// Bricks still flying onto the stack.
    std::vector<BrickFlight> flights;
    /// Bricks that just landed, squashing as they settle (`age` counts from the landing).
    std::vector<BrickFlight> pops;
    /// The stack's height when its bricks were last put in place.
    int placed = -1;
    /// How many of the bottom bricks are drawn at rest, none of them in flight.
    int settled = 0;
    /// The stack was thrown (at the finish or the runner's end): its bricks
    /// are loose bodies from then on.
    bool thrown = false;
};

}  // namespace bricks
}  // namespace bw
