#pragma once
#include <string>

namespace bw {

class Engine;
struct GameDef;

/// The one JSON line the app prints on exit: the open scene, the outcome, the
/// game's own fields, the ticks run and the wall time. `outcome` and `scene`
/// (when set) name the scene a run stopped on once it was decided, in place
/// of the open one.
std::string runReportJson(Engine& engine, const GameDef& game, double wallMs, const std::string& outcome = {},
                          int scene = -1);

}  // namespace bw
