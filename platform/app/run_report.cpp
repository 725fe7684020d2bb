/*
 * Builds the exit line from left to right: scene and outcome after the opening brace, then the
 * game's own fields, then frames, wall time and the closing brace.
 */
#include "platform/app/run_report.h"

#include <fmt/format.h>

#include "platform/engine/engine.h"
#include "platform/engine/game.h"
#include "platform/scene/scene_loader.h"

namespace bw {

std::string runReportJson(Engine& engine, const GameDef& game, double wallMs, const std::string& outcome,
                          int scene) {
    const std::string stands = !outcome.empty() ? outcome : game.outcome ? game.outcome(engine) : "running";
    std::string line = fmt::format(R"({{"scene":{},"outcome":"{}")",
                                   scene >= 0 ? scene : engine.scenes().activeIndex(), stands);
    // Values go in without quotes, so a text value must arrive already quoted as JSON.
    if (game.report)
        for (const auto& [name, value] : game.report(engine)) line += fmt::format(R"(,"{}":{})", name, value);
    return line + fmt::format(R"(,"frames":{},"wall_ms":{:.1f}}})", engine.frames(), wallMs);
}

}  // namespace bw
