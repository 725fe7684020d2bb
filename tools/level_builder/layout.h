#pragma once
// Where everything of a level goes, worked out from its description before
// any scene node is written, and checked: fields on their platforms, lanes on
// the track, and every computer runner's lane collecting the bricks its gaps need.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "tools/level_builder/level_desc.h"

namespace bw::levelgen {

/// A point on the walking surface: x across the track, z along it, y the
/// surface's height.
struct Spot {
    double x = 0;
    double z = 0;
    double y = 0;
};

/// A platform's walking surface: centre line `x`, from `z0` to `z1`, at height `y`.
struct PlatformBox {
    double x = 0, z0 = 0, z1 = 0, width = 0, y = 0;
    double moves = 0, period = 0;  ///< sideways travel out and back, and its seconds (islands)
};

/// One brick spawner.
struct SpawnerSpot {
    int platform = 0;  ///< index into Layout::platforms
    int field = 0;     ///< index of the field on that platform
    int row = 0, column = 0;
    Spot at;
};

/// What one computer runner's lane gathers and spends on one platform.
struct LaneBudget {
    int platform = 0;
    int collected = 0;  ///< field bricks within reach of the lane on this platform
    int needed = 0;     ///< bricks the gap after this platform takes (0 after the last)
    int carried = 0;    ///< bricks left when the runner reaches the next platform
};

/// A piece of track (a speed pad, …) where it lies.
struct PieceSpot {
    int platform = 0;
    Spot at;
    double value = 0;
};

/// One computer runner's plan.
struct AiPlan {
    Spot start;
    std::vector<Spot> waypoints;  ///< in order; the last lies just past the finish line
    std::vector<LaneBudget> budget;
};

/// The worked-out level.
struct Layout {
    std::vector<PlatformBox> platforms;
    std::vector<PlatformBox> islands;  ///< off the chain, in its gaps
    std::vector<SpawnerSpot> spawners;
    std::vector<PieceSpot> pads;
    std::vector<PieceSpot> bonus;
    std::vector<PieceSpot> pushers;
    double finishZ = 0;               ///< the finish line
    std::vector<double> stepCentres;  ///< z of each finish step's centre, in order
    double stepsX = 0;                ///< the steps' centre line
    Spot playerStart;
    std::array<AiPlan, 3> ai;
    double minX = 0, maxX = 0, endZ = 0;  ///< extent of everything walkable
};

/// Bricks a runner spends crossing `length` units of gap straight ahead.
int bricksForGap(double length);

/// Bricks a runner spends crossing a gap of `length` along the track while
/// moving `across` units sideways: a bend costs its diagonal.
int bricksForCrossing(double length, double across);

/// Works out and checks the layout; on a fault returns a message naming the
/// part of the description at fault.
std::optional<std::string> planLevel(const LevelDesc& d, Layout& out);

}  // namespace bw::levelgen
