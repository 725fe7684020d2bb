#pragma once
#include <chrono>
#include <filesystem>

namespace bw {

struct Options;

/// Where the windowed game finds its data and keeps its progress.
struct WindowRunDef {
    std::filesystem::path assetDir;                 ///< folder with build.json, scenes/ and templates/
    std::filesystem::path dataDir;                  ///< the progress store's folder
    std::chrono::steady_clock::time_point started;  ///< process start, for wall_ms
};

/// Runs the game in a window: a portrait 540 × 960 window (resizable, high-DPI
/// aware) with an OpenGL ES 3.0 context through EGL, touch and mouse as the
/// pointer, frames of the measured duration until the window closes (or
/// `--frames` / `--seconds` of game time). Losing focus or going to the
/// background pauses the game and checkpoints the store; quitting checkpoints
/// it. `--screenshot` writes the last frame as a PNG. Prints the same JSON
/// line as the headless run, then ends the process itself (`std::_Exit`, after
/// the last frame is drawn, the progress store is closed and stdio flushed);
/// returns only when the game could not start, with the exit status.
int runWindowed(const Options& options, const WindowRunDef& def);

}  // namespace bw
