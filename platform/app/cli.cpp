/*
 * Turns the command line into Options, or into one error message for the user. runApp calls
 * parseCommandLine first, then checkOptions if that gave no error and help was not asked for.
 * Parsing looks only at the text, while checkOptions also creates folders and opens the output
 * files. In both, an empty error text means success. framesFor turns a length in seconds into a
 * frame count, capped at the same limit as --frames.
 */
#include "platform/app/cli.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <system_error>

#include "platform/core/parse.h"

namespace bw {

std::string usageText(const std::string& program, const std::vector<std::string>& fields) {
    // Pads the continuation lines by the program name's length; with the seven spaces that match
    // "usage: ", the option groups line up under the first one.
    const std::string indent(program.size(), ' ');
    std::string exitFields = "scene, outcome";
    for (const std::string& f : fields) exitFields += ", " + f;
    exitFields += ", frames, wall_ms";
    return "usage: " + program +
           " [--headless] [--scene N] [--autoplay] [--frames N | --seconds S] [--seed N]\n" + "       " +
           indent + " [--data-dir DIR] [--screenshot FILE] [--log FILE] [--fps N]\n" + "       " + indent +
           " [--events FILE] [--size WxH]\n" +
           "  --headless         run without window, audio or renderer\n"
           "  --scene N          open build index N first (default 0, the splash)\n"
           "  --autoplay         a bot plays the player's side\n"
           "  --frames N         stop after N frames\n"
           "  --seconds S        stop after S seconds of game time\n"
           "  --seed N           seed of the random source (default 1)\n"
           "  --data-dir DIR     where progress is kept (default: the user's data folder)\n"
           "  --screenshot FILE  write a PNG of the last frame\n"
           "  --log FILE         also write the log to FILE\n"
           "  --fps N            draw the window N times a second of game time, as fast as it can\n"
           "                     (a display of that rate; the game's rules always run 60 times a second)\n"
           "  --events FILE      write the game's events to FILE, one JSON line each ('-': stdout)\n"
           "  --size WxH         open the window W by H screen points, a phone's size (default 540x960)\n"
           "On exit one JSON line goes to stdout: " +
           exitFields + ".\n";
}

namespace {
// Succeeds only if the whole string is one number in T's range: "12x" stops early at the 'x', and
// "" or an overflowing value sets ec. out may change even on failure ("12x" leaves 12 there), so
// callers must test the result.
template <class T>
bool number(const std::string& s, T& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// Being no template, this overload is preferred for a double, so --seconds goes through
// parseDouble.
bool number(const std::string& s, double& out) {
    const std::optional<double> v = parseDouble(s);
    if (v) out = *v;
    return bool(v);
}

// The frame counter and everything that reports it are 32-bit; a longer run
// would wrap. At 60 frames a second this is over a year of game time.
constexpr int64_t kMaxFrames = std::numeric_limits<int32_t>::max();
// 2147483647 / 60 is about 35791394.1, so the --seconds message shows 35791394.
constexpr double kMaxSeconds = double(kMaxFrames) / 60.0;
}  // namespace

ParseResult parseCommandLine(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the option's value and moves i past it, so the loop does not
        // read it as an option. a still refers to the option itself, for the messages. When
        // nothing follows, the error is set and the caller's break ends the loop.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                r.error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--scene") {
            if (!value(v)) break;
            if (!number(v, o.scene) || o.scene < 0)
                r.error = "--scene takes a build index (0 or more), got '" + v + "'";
        } else if (a == "--frames") {
            if (!value(v)) break;
            int64_t n = 0;
            if (!number(v, n) || n < 1 || n > kMaxFrames)
                r.error = "--frames takes a positive count up to " + std::to_string(kMaxFrames) + ", got '" +
                          v + "'";
            // Stored even when the check failed; the error test at the end of the loop stops
            // parsing, and runApp returns before using the options.
            o.frames = n;
        } else if (a == "--seconds") {
            if (!value(v)) break;
            double s = 0;
            // from_chars takes "inf" and "nan"; neither is a length of time.
            if (!number(v, s) || !std::isfinite(s) || !(s > 0) || s > kMaxSeconds)
                r.error = "--seconds takes a positive number up to " + std::to_string(int64_t(kMaxSeconds)) +
                          ", got '" + v + "'";
            o.seconds = s;
        } else if (a == "--seed") {
            if (!value(v)) break;
            if (!number(v, o.seed)) r.error = "--seed takes a whole number, got '" + v + "'";
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) break;
            // An empty folder name would quietly mean the player's own data folder.
            if (o.dataDir.empty()) r.error = "--data-dir takes a folder, got ''";
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) break;
            if (o.screenshot.empty()) r.error = "--screenshot takes a file name, got ''";
        } else if (a == "--fps") {
            if (!value(v)) break;
            int n = 0;
            if (!number(v, n) || n < 1 || n > 1000)
                r.error = "--fps takes a rate from 1 to 1000, got '" + v + "'";
            o.fps = n;
        } else if (a == "--events") {
            if (!value(o.eventsFile)) break;
            if (o.eventsFile.empty()) r.error = "--events takes a file name or '-', got ''";
        } else if (a == "--size") {
            if (!value(v)) break;
            // Splits at the first 'x': "540x960" gives 540 and 960. "540x" fails on its empty
            // second half, "540x960x2" on the leftover "x2". The npos test must come first, as the
            // substr calls need a real position.
            const size_t x = v.find('x');
            WindowSize size;
            // Below a few points nothing can be laid out; past 8192 no driver makes the surface.
            if (x == std::string::npos || !number(v.substr(0, x), size.width) ||
                !number(v.substr(x + 1), size.height) || size.width < 16 || size.height < 16 ||
                size.width > 8192 || size.height > 8192)
                r.error = a + " takes a size WxH from 16x16 to 8192x8192, got '" + v + "'";
            o.window = size;
        } else if (a == "--log") {
            if (!value(o.logFile)) break;
            if (o.logFile.empty()) r.error = "--log takes a file name, got ''";
        } else {
            r.error = "unknown argument '" + a + "'";
        }
        if (!r.error.empty()) break;
    }
    // Checked after the loop, so the two conflict in either order.
    if (r.error.empty() && o.frames && o.seconds) r.error = "--frames and --seconds exclude each other";
    return r;
}

int64_t framesFor(double seconds, double frameSeconds) {
    // The slack keeps 1.0 s at 1/60 s from becoming 61 frames through rounding;
    // any positive length runs at least one frame.
    const double frames = std::ceil(seconds / frameSeconds - 1e-9);
    // 1.0 s at 1/60 s stays 60 frames, 0.51 s (30.6) rounds up to 31, and 0.001 s (0.06) becomes
    // 1. The cap is compared as a double before the cast, since converting a double too large for
    // int64_t is undefined.
    return frames < 1 ? 1 : frames > double(kMaxFrames) ? kMaxFrames : int64_t(frames);
}

// Returns the first problem found, or an empty string. The flag conflicts are tested before
// anything touches the disk, so a refused combination leaves no files behind.
std::string checkOptions(const Options& o) {
    if (o.headless && !o.screenshot.empty())
        return "--screenshot needs a window; it cannot be used with --headless";
    if (o.headless && o.window) return "--size needs a window; it cannot be used with --headless";
    if (!o.logFile.empty()) {
        // As the log itself does, missing folders are made. Opened for appending, so an existing log
        // is not cut short before the run's own log opens it.
        std::error_code ec;
        const std::filesystem::path parent = std::filesystem::path(o.logFile).parent_path();
        // A failure here lands in ec instead of being thrown; the fopen below then fails and gives
        // the user the message.
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
        std::FILE* f = std::fopen(o.logFile.c_str(), "a");
        if (!f) return "--log: cannot open '" + o.logFile + "' for writing";
        std::fclose(f);
    }
    // "-" means stdout, so there is no file to try. Mode "w" already empties an existing file
    // here.
    if (!o.eventsFile.empty() && o.eventsFile != "-") {
        // Opened as the run will open it, so a folder that cannot take it is said at once.
        std::FILE* f = std::fopen(o.eventsFile.c_str(), "w");
        if (!f) return "--events: cannot open '" + o.eventsFile + "' for writing";
        std::fclose(f);
    }
    return {};
}

}  // namespace bw
