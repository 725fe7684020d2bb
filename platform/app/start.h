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

/// How much of a `--frames` or `--seconds` run a window has used: the ticks it played, and the time it
/// spent away (hidden, minimised, in the background), in which no tick plays but which the run's length
/// counts at the fixed rate, so a hidden window still ends its run. The exit line's frames are the
/// played ones only.
class RunLength {
public:
    /// A run of `limit` ticks; none: a run without end.
    explicit RunLength(std::optional<int64_t> limit) : limit_(limit) {}
    /// Counts `seconds` the window spent away towards the run's length.
    void away(double seconds) { awaySeconds_ += seconds; }
    /// Ticks the run may still play, given `played` so far; at most `most`.
    int64_t left(int64_t played, int64_t most) const;
    /// Whether the run is over, given `played` so far.
    bool over(int64_t played) const;

private:
    int64_t used(int64_t played) const;
    std::optional<int64_t> limit_;
    double awaySeconds_ = 0;
};

/// Time since `started`, milliseconds.
double msSince(std::chrono::steady_clock::time_point started);

}  // namespace bw
