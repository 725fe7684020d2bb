#pragma once
// The short description a level is made from (tools/levels/levelN.json); see
// docs/LEVELS.md for the format. Lengths are scene units (metres), x is to the
// right of the track, z along it.
#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace bw::levelgen {

/// One rectangular grid of brick spawners on a platform.
struct FieldDesc {
    int rows = 4;     ///< rows across the track, one behind the other along z
    int columns = 5;  ///< bricks per row, side by side along x
    double x = 0;     ///< the field's centre line, from the platform's centre line
    double z = 4;     ///< first row, from the platform's near edge
    double dx = 1.6;  ///< distance between columns (the level's "spacing" unless given)
    double dz = 1.8;  ///< distance between rows
};

/// A small platform off the chain, in the gap before a platform: the long
/// way round, two short gaps instead of one wide one.
struct IslandDesc {
    double x = 0;       ///< centre line
    double at = 0;      ///< near edge, from the far edge of the platform before the gap
    double length = 4;  ///< along z
    double width = 4;   ///< along x
    double moves = 0;   ///< sideways travel, out and back (0: still)
    double period = 4;  ///< seconds for one out and back
};

/// A piece of track on a platform, placed like a field: `x` from the
/// platform's centre line, `z` from its near edge; `value` is what the kind
/// of piece makes of it (a side pusher's push).
struct PieceDesc {
    double x = 0, z = 0, value = 0;
};

/// One floating platform of the chain.
struct PlatformDesc {
    double gap = 0;      ///< empty space before this platform (the first has none)
    double length = 30;  ///< along z
    double width = 12;   ///< along x (the level's "width" unless given)
    double x = 0;        ///< centre line, to the right of the first platform's
    double height = 0;   ///< walking surface above the finish steps' ground
    std::vector<FieldDesc> fields;
    std::vector<IslandDesc> islands;  ///< side islands in the gap before this platform
    std::vector<PieceDesc> pads;      ///< speed pads, [x, z]
    std::vector<PieceDesc> bonus;     ///< bonus bricks, [x, z]
    std::vector<PieceDesc> pushers;   ///< side pushers, [x, z, push]
};

/// The finish line and the numbered steps after the last platform.
struct FinishDesc {
    double line = 4;       ///< the finish line, this far before the last platform's far edge
    int steps = 10;        ///< numbered finish steps (at least 8)
    double stepWidth = 7;  ///< along x
    double stepDepth = 2;  ///< along z
    double stepGap = 1.4;  ///< empty space between steps (the first step adjoins the platform)
};

/// One computer runner: where it starts and the lane it follows.
struct AiDesc {
    double start = 0;  ///< x on the start line
    /// Per platform, the x positions the runner passes at evenly spaced depths
    /// through that platform's brick fields; it leaves the platform straight
    /// ahead from the last one.
    std::vector<std::vector<double>> lanes;
};

/// Numbers that tune the level without changing its shape.
struct TuningDesc {
    int coinsNo = 12;        ///< coins that fly in the win burst
    int rewardCoins = 50;    ///< coins of a rewarded video
    double rotSpeed = 2;     ///< the player's degrees of turn per unit of drag, per frame
    double aiMargin = 1.15;  ///< a lane must collect this many times the bricks its gaps need
    double startZ = 2;       ///< the start line, from the first platform's near edge
};

/// A whole level description.
struct LevelDesc {
    std::string file;          ///< where it came from (messages only)
    double thickness = 2;      ///< platform thickness below the walking surface
    double playerStart = 0;    ///< the player's x on the start line
    bool lastInCycle = false;  ///< the win screen loops back to the first level
    std::vector<PlatformDesc> platforms;
    FinishDesc finish;
    std::array<AiDesc, 3> ai;
    TuningDesc tuning;
};

/// Reads a description. Unknown keys and wrong types are errors, so a typo
/// never silently falls back to a default; the message names the key's path.
std::optional<std::string> parseLevelDesc(const nlohmann::json& j, LevelDesc& out);

}  // namespace bw::levelgen
