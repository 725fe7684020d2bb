#pragma once
#include <chrono>

namespace bw {

struct GameDef;
struct Options;

/// Runs `game` in a window (see platform/engine/window.h) until the window
/// closes or `--frames` / `--seconds` of game time have passed. The game's
/// rules run at the engine's fixed rate; the window draws one frame per pass
/// of its loop, as fast as the display takes them, or `--fps` frames a second
/// of game time. Losing focus or going to the background pauses the game and
/// checkpoints the store. `--screenshot` writes the last frame as a PNG.
/// Prints the same JSON line as the headless run, then ends the process
/// itself (`std::_Exit`, after the last frame is drawn, the progress store is
/// closed and stdio flushed); returns only when the game could not start,
/// with the exit status.
int runWindowed(const Options& options, const GameDef& game, std::chrono::steady_clock::time_point started);

}  // namespace bw
