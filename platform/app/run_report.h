#pragma once
#include <string>

namespace bw {

class Engine;

/// The one JSON line `brickway` prints on exit: the open scene, the outcome,
/// the stored coins and level shown, the frames run and the wall time.
std::string runReportJson(Engine& engine, double wallMs, const std::string& extra = {});

}  // namespace bw
