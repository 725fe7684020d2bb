#pragma once
#include <string>

namespace bw {

class Engine;

/// The one JSON line `brickway` prints on exit: the open scene, the outcome,
/// the coins and level shown as the store's file holds them, the frames run and the wall time.
/// `outcome` and `scene` (when set) name the level a run stopped on once it was
/// decided, in place of the open one.
std::string runReportJson(Engine& engine, double wallMs, const std::string& extra = {},
                          const std::string& outcome = {}, int scene = -1);

}  // namespace bw
