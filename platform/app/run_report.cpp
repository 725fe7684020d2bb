#include "platform/app/run_report.h"

#include <fmt/format.h>

#include "platform/app/game_hooks.h"
#include "platform/core/engine.h"
#include "platform/scene/scene_loader.h"
#include "platform/store/settings_store.h"

namespace bw {

std::string runReportJson(Engine& engine, double wallMs, const std::string& extra, const std::string& outcome,
                          int scene) {
    // What a restart would find, not what this run holds in memory: a value the disk refused is not
    // reported as kept.
    SettingsStore& s = engine.store();
    std::string line = fmt::format(R"({{"scene":{},"outcome":"{}","coins":{},"levelshow":{},"frames":{},"wall_ms":{:.1f})",
                                   scene >= 0 ? scene : engine.scenes().activeIndex(), outcome.empty() ? currentOutcome(engine) : outcome.c_str(), s.stored("coins", 0),
                                   s.stored("levelshow", 1), engine.frames(), wallMs);
    if (!extra.empty()) line += R"(,"demo":)" + extra;
    return line + "}";
}

}  // namespace bw
