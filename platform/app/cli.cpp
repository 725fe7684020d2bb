#include "platform/app/cli.h"

#include <charconv>

#include "platform/core/parse.h"

namespace bw {

const char* usageText() {
    return "usage: brickway [--headless] [--scene N] [--autoplay] [--frames N | --seconds S] [--seed N]\n"
           "                [--data-dir DIR] [--screenshot FILE] [--log FILE]\n"
           "  --headless         run without window, audio or renderer\n"
           "  --scene N          open build index N first (default 0, the splash)\n"
           "  --autoplay         a bot plays the player's side\n"
           "  --frames N         stop after N frames\n"
           "  --seconds S        stop after S seconds of game time\n"
           "  --seed N           seed of the random source (default 1)\n"
           "  --data-dir DIR     where progress is kept (default: the user's data folder)\n"
           "  --screenshot FILE  write a PNG of the last frame\n"
           "  --log FILE         also write the log to FILE\n"
           "On exit one JSON line goes to stdout: scene, outcome, coins, levelshow, frames, wall_ms.\n";
}

namespace {
template <class T>
bool number(const std::string& s, T& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

bool number(const std::string& s, double& out) {
    const std::optional<double> v = parseDouble(s);
    if (v) out = *v;
    return bool(v);
}
}  // namespace

ParseResult parseCommandLine(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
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
            if (!number(v, o.scene) || o.scene < 0) r.error = "--scene takes a build index (0 or more), got '" + v + "'";
        } else if (a == "--frames") {
            if (!value(v)) break;
            int64_t n = 0;
            if (!number(v, n) || n < 1) r.error = "--frames takes a positive count, got '" + v + "'";
            o.frames = n;
        } else if (a == "--seconds") {
            if (!value(v)) break;
            double s = 0;
            if (!number(v, s) || !(s > 0)) r.error = "--seconds takes a positive number, got '" + v + "'";
            o.seconds = s;
        } else if (a == "--seed") {
            if (!value(v)) break;
            if (!number(v, o.seed)) r.error = "--seed takes a whole number, got '" + v + "'";
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) break;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) break;
        } else if (a == "--log") {
            if (!value(o.logFile)) break;
        } else {
            r.error = "unknown argument '" + a + "'";
        }
        if (!r.error.empty()) break;
    }
    if (r.error.empty() && o.frames && o.seconds) r.error = "--frames and --seconds exclude each other";
    return r;
}

}  // namespace bw
