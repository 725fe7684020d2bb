#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bw {

/// A window's size in screen points.
struct WindowSize {
    int width = 0;
    int height = 0;
};

/// The command line of `brickway`, parsed.
struct Options {
    bool headless = false;
    int scene = 0;                     ///< build index to open first
    bool autoplay = false;             ///< a bot plays the player's side
    std::optional<int64_t> frames;     ///< stop after this many frames
    std::optional<double> seconds;     ///< stop after this much game time
    uint64_t seed = 1;                 ///< seed of the engine's random source
    std::string dataDir;               ///< progress store folder (empty: the user's data folder)
    std::string screenshot;            ///< PNG of the last frame (empty: none)
    std::string logFile;               ///< copy of the log (empty: none)
    std::optional<int> fps;            ///< window frames a second of game time (empty: as the display runs)
    std::string eventsFile;            ///< JSON Lines of the game's events ("-": stdout; empty: none)
    std::optional<WindowSize> window;  ///< the window's size (empty: the default portrait window)
    bool help = false;
};

/// Result of parsing: options, or a message for a bad argument (exit status 2).
struct ParseResult {
    Options options;
    std::string error;  ///< empty when the arguments were good
};

/// Parses `args` (without the program name).
ParseResult parseCommandLine(const std::vector<std::string>& args);

/// Whole frames of `frameSeconds` that `seconds` of game time take: at least 1,
/// at most the largest count `--frames` takes.
int64_t framesFor(double seconds, double frameSeconds);

/// What the parser cannot tell from the arguments alone: options that exclude
/// each other at run time, and a --log file that cannot be opened. Returns a
/// message for exit status 2, or "" when the options can run.
std::string checkOptions(const Options& options);

/// The usage text printed by --help for `program`, whose exit line carries
/// the game's own `fields`.
std::string usageText(const std::string& program, const std::vector<std::string>& fields);

}  // namespace bw
