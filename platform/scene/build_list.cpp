// The build list (assets/build.json) and the opening of scenes by build index.
#include <string>
#include <utility>

#include "platform/core/context.h"
#include "platform/core/log.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/scene_reading.h"

namespace bw {

using nlohmann::json;

std::filesystem::path SceneLoader::scenePath(const std::string& name) const {
    return assetDir_ / "scenes" / (name + ".json");
}

// A file that cannot be read or has the wrong shape leaves the old list in place. A bad entry
// stops the loop later, when the names before it are already in `build_`.
std::optional<LoadError> SceneLoader::loadBuildList() {
    auto path = assetDir_ / "build.json";
    json j;
    if (auto e = readJson(path, j)) return e;
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
        return loadError(path.string(), "", "scenes", "expected an object with a \"scenes\" array of names");
    build_.clear();
    for (const json& s : j["scenes"]) {
        if (!s.is_string()) return loadError(path.string(), "", "scenes", "scene names are strings");
        if (!plainName(s.get<std::string>()))
            return loadError(path.string(), "", "scenes",
                             "'" + s.get<std::string>() + "' is not a scene file name");
        build_.push_back(s.get<std::string>());
    }
    return std::nullopt;
}

std::optional<LoadError> SceneLoader::openNow(int index) {
    if (index < 0 || index >= sceneCount())
        return loadError("build.json", "", "scenes", "no scene at build index " + std::to_string(index));
    return openFile(scenePath(build_[size_t(index)]), index);
}

void SceneLoader::applyPending() {
    if (pending_ < 0) return;
    // Both requests are taken and reset before anything opens, so a failing scene is not tried
    // again on the next call, and a value set while openNow runs is kept.
    const int index = std::exchange(pending_, -1);
    const int from = std::exchange(pendingFallback_, -1);
    auto e = openNow(index);
    if (!e) return;
    std::string line = "scene " + std::to_string(index) + " not opened: " + e->message();
    if (from < 0 || from >= sceneCount()) {
        context_.log().warn(line);
        return;
    }
    // After the requested scene first, so a damaged level is skipped rather than
    // replaced by an earlier one the player has already played.
    const int span = sceneCount() - from;
    // The search runs in a ring over the scenes from `from` up. With 5 scenes, `from` 1 and
    // `index` 2, span is 4 and start is 2, giving 3, 4, 1, then 2, which is skipped. An index
    // outside the ring starts at `from`.
    const int start = index >= from && index < sceneCount() ? index - from + 1 : 0;
    for (int k = 0; k < span; ++k) {
        const int candidate = from + (start + k) % span;
        if (candidate == index) continue;
        // An empty result means the scene opened. Errors of the fallback scenes are dropped; the
        // log line keeps the reason for the requested one.
        if (!openNow(candidate)) {
            context_.log().warn(line + "; opened scene " + std::to_string(candidate) + " instead");
            return;
        }
    }
    context_.log().warn(line + "; no other scene from " + std::to_string(from) + " on opens either");
}

}  // namespace bw
