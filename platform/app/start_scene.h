#pragma once
#include <optional>

namespace bw {

class Engine;

/// Reads the build list and opens build index `scene`, for both the headless
/// and the windowed loop. On failure prints one line to stderr and returns the
/// exit status to end with (2 for an index past the list, 1 otherwise).
std::optional<int> openStartScene(Engine& engine, int scene);

}  // namespace bw
