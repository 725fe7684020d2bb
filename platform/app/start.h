#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

namespace bw {

class Engine;
struct GameDef;
struct Options;

/// An engine built for a run: the game installed, the progress store open
/// and the first scene open. `status` is set (the exit status) when the first
/// scene could not be opened.
struct StartedEngine {
    std::unique_ptr<Engine> engine;
    std::optional<int> status;
};

/// The one start-up path of the headless and the windowed run. Touches
/// neither SDL nor GL, so the window can open on another thread meanwhile:
/// the scene wakes before the window's device, renderer and input are set,
/// and no awake() reads those (they are used from the first frame on).
StartedEngine startEngine(const Options& options, const GameDef& game);

/// Ticks a run of `options` may last (`--frames`, `--seconds`), or nothing for
/// a run with no length given.
std::optional<int64_t> tickLimit(const Options& options);

/// Time since `started`, milliseconds.
double msSince(std::chrono::steady_clock::time_point started);

}  // namespace bw
