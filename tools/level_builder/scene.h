#pragma once
// Turns a checked layout into the level's scene file and the brick templates
// every level shares.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/level_builder/layout.h"
#include "tools/level_builder/scene_nodes.h"

namespace bw::levelgen {

/// The runners of a level, in the order their nodes appear.
inline constexpr const char* kRunnerNames[4] = {"Player", "Ai", "Ai_1", "Ai_2"};
/// The waypoint parents of the three computer runners.
inline constexpr const char* kPathNames[3] = {"AiPath", "AiPath_1", "AiPath_2"};

/// The whole scene file of a level: `{"nodes": [...]}`.
Json buildScene(const LevelDesc& d, const Layout& l);

/// Runner `index` (0 the player, 1 … 3 the computer runners) standing at `start`.
NodeOut runnerNode(int index, Spot start, const LevelDesc& d);
/// The template every level's canvas is a copy of: the screens, their
/// controller and the services' buttons, with the values all levels share.
inline constexpr const char* kLevelUiTemplate = "level_ui";
Json levelUiTemplate();
/// The level's canvas: a copy of the screens' template with the level's own
/// values set (its tuning, its runner, the last level's way back to the first).
NodeOut canvasNode(const LevelDesc& d);
/// Adds share, rate, more games, the sound settings and the offline notice to `canvas`.
void addServicesUi(NodeOut& canvas);

/// The launch scenes: the splash (build index 0) and the loader (index 1).
Json buildSplashScene();
Json buildLoaderScene();

/// The shared templates, as (name, file content): the field brick and one
/// stacked brick per runner colour.
std::vector<std::pair<std::string, Json>> buildTemplates();

/// The name of the finish-step template of this step size, and the template
/// itself: a numbered step's trigger, its block and its label. Every level's
/// steps are copies, which keeps the level files small.
std::string finishStepName(const FinishDesc& f);
Json finishStepTemplate(const FinishDesc& f);
/// The place around the track: one set of props and clouds per theme, of
/// which the level shows its theme's, and their templates.
NodeOut places(const Layout& l);
std::vector<std::pair<std::string, Json>> placeTemplates();

/// A fixed sequence of numbers in [0, 1) from `seed` (xorshift), so what a
/// level scatters (islands, props) always lands in the same places.
class FixedSequence {
public:
    explicit FixedSequence(uint32_t seed) : state_(seed) {}
    double operator()() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return double(state_ % 10000) / 10000.0;
    }

private:
    uint32_t state_;
};

/// The brick spawner template every field spot is a copy of.
inline constexpr const char* kSpawnerTemplate = "spawner";

}  // namespace bw::levelgen
