#include "tools/level_builder/layout.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "tools/level_builder/geometry.h"

namespace bw::levelgen {

int bricksForGap(double length) {
    // One more than the running rate: the first brick is laid while the
    // probe still hangs over the platform's edge.
    return int(std::ceil(length * kBricksPerUnit)) + 1;
}

int bricksForCrossing(double length, double across) {
    return bricksForGap(std::hypot(length, across));
}

namespace {

// Keeps lanes and starts this far inside a platform's side edges.
constexpr double kSideMargin = 0.8;

double distanceToSegment(Spot p, Spot a, Spot b) {
    double vx = b.x - a.x, vz = b.z - a.z;
    double len2 = vx * vx + vz * vz;
    double t = len2 > 0 ? std::clamp(((p.x - a.x) * vx + (p.z - a.z) * vz) / len2, 0.0, 1.0) : 0.0;
    double dx = p.x - (a.x + t * vx), dz = p.z - (a.z + t * vz);
    return std::sqrt(dx * dx + dz * dz);
}

bool onPlatform(const PlatformBox& p, double x, double margin) {
    return std::abs(x - p.x) <= p.width / 2 - margin;
}

// The nearest x to `x` that a runner can stand on on `p`.
double clampOnto(const PlatformBox& p, double x) {
    return std::clamp(x, p.x - p.width / 2 + kSideMargin, p.x + p.width / 2 - kSideMargin);
}

// A bend's gap is crossed on the diagonal; steeper than this and the runner
// would have to turn back on itself while bridging.
constexpr double kMaxCrossingSlope = 1.0;

std::optional<std::string> placeIslands(const PlatformDesc& p, size_t i, double gapStart, double y,
                                        Layout& out) {
    for (size_t k = 0; k < p.islands.size(); ++k) {
        const IslandDesc& is = p.islands[k];
        const std::string name = fmt::format("platforms[{}].islands[{}]", i, k);
        if (is.length < 2 || is.width < 2.6) return name + ": too small to stand on";
        if (is.at < 1.5 || is.at + is.length > p.gap - 1.5)
            return name + ": must lie inside the gap, at least 1.5 from both platforms";
        if (is.moves != 0 && is.period < 1) return name + ".moves: one out and back takes at least 1 s";
        out.islands.push_back(
            {is.x, gapStart + is.at, gapStart + is.at + is.length, is.width, y, is.moves, is.period});
    }
    return std::nullopt;
}

std::optional<std::string> placePlatforms(const LevelDesc& d, Layout& out) {
    double z = 0;
    for (size_t i = 0; i < d.platforms.size(); ++i) {
        const PlatformDesc& p = d.platforms[i];
        if (i > 0 && p.gap <= 0)
            return fmt::format("platforms[{}].gap: platforms after the first need a gap", i);
        if (p.length <= 4 || p.width <= 4) return fmt::format("platforms[{}]: too small to stand on", i);
        if (i > 0) {
            // The probe reaches half a unit below the feet: a runner steps down
            // that far onto the next platform, and never up.
            const double drop = d.platforms[i - 1].height - p.height;
            if (drop < 0) return fmt::format("platforms[{}].height: a runner cannot climb onto it", i);
            if (drop > kMaxDrop + 1e-9)
                return fmt::format("platforms[{}].height: drops {} below the one before it, more than {}", i,
                                   drop, kMaxDrop);
            if (auto e = placeIslands(p, i, z, p.height, out)) return e;
        } else if (!p.islands.empty()) {
            return std::string("platforms[0].islands: the first platform has no gap before it");
        }
        z += i > 0 ? p.gap : 0;
        out.platforms.push_back({p.x, z, z + p.length, p.width, p.height});
        z += p.length;
        for (size_t f = 0; f < p.fields.size(); ++f) {
            const FieldDesc& fd = p.fields[f];
            for (int r = 0; r < fd.rows; ++r) {
                for (int c = 0; c < fd.columns; ++c) {
                    Spot s{p.x + fd.x + (c - (fd.columns - 1) / 2.0) * fd.dx,
                           out.platforms.back().z0 + fd.z + r * fd.dz, p.height};
                    const PlatformBox& box = out.platforms.back();
                    if (!onPlatform(box, s.x, kBrickWidth / 2) || s.z < box.z0 + 1 || s.z > box.z1 - 1)
                        return fmt::format("platforms[{}].fields[{}]: row {} column {} lies off the platform",
                                           i, f, r, c);
                    out.spawners.push_back({int(i), int(f), r, c, s});
                }
            }
        }
    }
    out.minX = out.maxX = 0;
    for (const PlatformBox& p : out.platforms) {
        out.minX = std::min(out.minX, p.x - p.width / 2);
        out.maxX = std::max(out.maxX, p.x + p.width / 2);
    }
    return std::nullopt;
}

// Pieces lie on their platform like its fields, and before the finish line.
std::optional<std::string> placePieces(const LevelDesc& d, const char* key,
                                       std::vector<PieceDesc> PlatformDesc::*list, Layout& out,
                                       std::vector<PieceSpot>& spots) {
    for (size_t i = 0; i < d.platforms.size(); ++i) {
        const PlatformBox& box = out.platforms[i];
        const std::vector<PieceDesc>& pieces = d.platforms[i].*list;
        for (size_t k = 0; k < pieces.size(); ++k) {
            Spot s{box.x + pieces[k].x, box.z0 + pieces[k].z, box.y};
            const bool last = i + 1 == d.platforms.size();
            if (!onPlatform(box, s.x, 1.0) || s.z < box.z0 + 1 || s.z > (last ? out.finishZ : box.z1) - 1)
                return fmt::format("platforms[{}].{}[{}] lies off the platform", i, key, k);
            spots.push_back({int(i), s, pieces[k].value});
        }
    }
    return std::nullopt;
}

std::optional<std::string> placeFinish(const LevelDesc& d, Layout& out) {
    const FinishDesc& f = d.finish;
    const PlatformBox& last = out.platforms.back();
    if (f.steps < 8) return std::string("finish.steps: a level has at least 8 finish steps");
    if (f.line < 2.5 || f.line > last.z1 - last.z0 - 2)
        return std::string(
            "finish.line: the finish line must lie on the last platform, at least 2.5 before its end");
    if (std::abs(last.y) > 1e-9)
        return std::string("platforms: the last platform stands at height 0, where the finish steps begin");
    out.finishZ = last.z1 - f.line;
    for (const SpawnerSpot& s : out.spawners)
        if (s.platform == int(out.platforms.size()) - 1 && s.at.z > out.finishZ - 1)
            return std::string("finish.line: bricks lie on or past the finish line");
    out.stepsX = last.x;
    for (int k = 0; k < f.steps; ++k)
        out.stepCentres.push_back(last.z1 + k * (f.stepDepth + f.stepGap) + f.stepDepth / 2);
    out.endZ = out.stepCentres.back() + f.stepDepth / 2;
    out.minX = std::min(out.minX, out.stepsX - f.stepWidth / 2);
    out.maxX = std::max(out.maxX, out.stepsX + f.stepWidth / 2);
    return std::nullopt;
}

// A runner must be able to get from every platform onto the next one: the two
// overlap across the track by a runner's width and a side margin each, and the
// bricks of a platform's fields, all taken, bridge the gap after it. (The
// computer runners' lanes are held to a stricter budget below.)
std::optional<std::string> checkReach(const LevelDesc& d, const Layout& l) {
    constexpr double kPassage = 2 * kSideMargin + kBrickWidth;
    for (size_t i = 0; i + 1 < l.platforms.size(); ++i) {
        const PlatformBox &a = l.platforms[i], &b = l.platforms[i + 1];
        const double lo = std::max(a.x - a.width / 2, b.x - b.width / 2);
        const double hi = std::min(a.x + a.width / 2, b.x + b.width / 2);
        // Too little overlap makes a bend: the gap is crossed on the diagonal.
        const double across = std::max(0.0, kPassage - (hi - lo));
        const double gap = d.platforms[i + 1].gap;
        if (across > kMaxCrossingSlope * gap)
            return fmt::format(
                "platforms[{}].x: a bend of {:.2f} across a gap of {:.2f} is steeper than a runner can "
                "bridge",
                i + 1, across, gap);
        int bricks = 0;
        for (const SpawnerSpot& s : l.spawners) bricks += s.platform == int(i) ? 1 : 0;
        const int need = bricksForCrossing(gap, across);
        if (bricks < need)
            return fmt::format(
                "platforms[{}].fields: {} bricks cannot bridge the gap after it, which takes {}", i, bricks,
                need);
    }
    return std::nullopt;
}

// A computer runner walks from waypoint to waypoint and never turns back: every
// waypoint lies on a platform, none behind the one before, and the last lies
// past the finish line, where the line stops the runner.
std::optional<std::string> checkWaypoints(const Layout& l, int which) {
    const AiPlan& plan = l.ai[size_t(which)];
    if (plan.waypoints.empty()) return fmt::format("ai[{}]: no waypoints", which);
    Spot from = plan.start;
    for (size_t i = 0; i < plan.waypoints.size(); ++i) {
        const Spot& w = plan.waypoints[i];
        bool on = false;
        for (const PlatformBox& p : l.platforms)
            on = on || (w.z >= p.z0 && w.z <= p.z1 && onPlatform(p, w.x, kSideMargin - 1e-9));
        if (!on)
            return fmt::format("ai[{}]: waypoint {} at ({}, {}) lies off every platform", which, i, w.x, w.z);
        if (w.z < from.z - 1e-9)
            return fmt::format("ai[{}]: waypoint {} at z = {} lies behind the one before it", which, i, w.z);
        from = w;
    }
    if (plan.waypoints.back().z <= l.finishZ)
        return fmt::format("ai[{}]: the last waypoint stops short of the finish line", which);
    return std::nullopt;
}

// The depth range a lane sweeps on platform `p`: its fields, or its middle.
std::pair<double, double> sweepRange(const Layout& l, int p) {
    double lo = 1e9, hi = -1e9;
    for (const SpawnerSpot& s : l.spawners)
        if (s.platform == p) {
            lo = std::min(lo, s.at.z - 0.6);
            hi = std::max(hi, s.at.z + 0.6);
        }
    const PlatformBox& box = l.platforms[size_t(p)];
    if (lo > hi) return {box.z0 + 2, box.z1 - 3};
    return {lo, hi};
}

// Where a computer runner crosses the finish line, from lane x `x`: the line
// throws its stack straight ahead (+z), so it crosses where the bricks fall
// past the finish steps' side instead of onto them, as far out as the
// platform allows; the middle runner goes to the side its number picks.
double besideSteps(const LevelDesc& d, const PlatformBox& box, double x, int which) {
    const double clear = d.finish.stepWidth / 2 + kBrickWidth / 2 + 0.3;
    const double side = x > box.x + 1e-9 ? 1 : x < box.x - 1e-9 ? -1 : (which % 2 == 0 ? -1 : 1);
    const double far = box.width / 2 - kSideMargin;
    return box.x + side * std::max(std::abs(x - box.x), std::min(clear, far));
}

std::optional<std::string> planAi(const LevelDesc& d, int which, Layout& out) {
    const AiDesc& a = d.ai[size_t(which)];
    AiPlan& plan = out.ai[size_t(which)];
    const std::string name = fmt::format("ai[{}]", which);
    const int n = int(out.platforms.size());
    if (int(a.lanes.size()) != n)
        return fmt::format("{}.lanes: expected one lane per platform ({}), got {}", name, n, a.lanes.size());
    plan.start = {a.start, out.platforms[0].z0 + d.tuning.startZ, out.platforms[0].y};
    Spot here = plan.start;
    int stock = 0;
    std::vector<bool> taken(out.spawners.size(), false);
    for (int p = 0; p < n; ++p) {
        const PlatformBox& box = out.platforms[size_t(p)];
        const std::vector<double>& xs = a.lanes[size_t(p)];
        for (double x : xs)
            if (!onPlatform(box, x, kSideMargin))
                return fmt::format("{}.lanes[{}]: x = {} leaves the platform", name, p, x);
        std::vector<Spot> path;
        // Off the bridge first, where it meets this platform (after a bend, at its nearest side).
        if (p > 0) path.push_back({clampOnto(box, here.x), box.z0 + 0.6, box.y});
        auto [lo, hi] = sweepRange(out, p);
        for (size_t i = 0; i < xs.size(); ++i) {
            double t = xs.size() == 1 ? 1.0 : double(i) / double(xs.size() - 1);
            path.push_back({xs[i], lo + (hi - lo) * t, box.y});
        }
        const bool last = p == n - 1;
        // Leave straight ahead: over the gap the bridge then costs exactly its
        // length, or its diagonal where the next platform lies to the side.
        // The finish line throws a stack forward: it is crossed beside the steps.
        path.push_back(last ? Spot{besideSteps(d, box, xs.back(), which), out.finishZ + 1.5, box.y}
                            : Spot{xs.back(), box.z1 - 0.3, box.y});
        LaneBudget b;
        b.platform = p;
        Spot from = here;
        for (const Spot& to : path) {
            for (size_t s = 0; s < out.spawners.size(); ++s) {
                if (taken[s] || out.spawners[s].platform != p) continue;
                if (distanceToSegment(out.spawners[s].at, from, to) < kCollectReach) {
                    taken[s] = true;
                    ++b.collected;
                }
            }
            plan.waypoints.push_back(to);
            from = to;
        }
        here = from;
        stock += b.collected;
        if (!last) {
            const PlatformBox& next = out.platforms[size_t(p) + 1];
            const double gap = d.platforms[size_t(p) + 1].gap;
            const double across = std::abs(clampOnto(next, here.x) - here.x);
            if (across > kMaxCrossingSlope * gap)
                return fmt::format("{}.lanes[{}]: leaves at x = {}, too far to the side of the next platform",
                                   name, p, here.x);
            // The sideways part of the runner's line that falls over the gap
            // (the line runs from 0.3 before the edge to 0.6 onto the next platform).
            b.needed = bricksForCrossing(gap, across * gap / (gap + 0.9));
            if (stock < b.needed * d.tuning.aiMargin)
                return fmt::format("{}.lanes[{}]: holds {} bricks at the gap but needs {} (x{} margin)", name,
                                   p, stock, b.needed, d.tuning.aiMargin);
            stock -= b.needed;
        }
        b.carried = stock;
        plan.budget.push_back(b);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> planLevel(const LevelDesc& d, Layout& out) {
    out = Layout{};
    if (auto e = placePlatforms(d, out)) return e;
    if (auto e = placeFinish(d, out)) return e;
    if (auto e = placePieces(d, "pads", &PlatformDesc::pads, out, out.pads)) return e;
    if (auto e = placePieces(d, "bonus", &PlatformDesc::bonus, out, out.bonus)) return e;
    if (auto e = placePieces(d, "pushers", &PlatformDesc::pushers, out, out.pushers)) return e;
    const PlatformBox& first = out.platforms[0];
    out.playerStart = {d.playerStart, first.z0 + d.tuning.startZ, first.y};
    std::vector<double> starts = {d.playerStart};
    for (const AiDesc& a : d.ai) starts.push_back(a.start);
    for (size_t i = 0; i < starts.size(); ++i) {
        if (!onPlatform(first, starts[i], kSideMargin))
            return fmt::format("start x = {} leaves the platform", starts[i]);
        for (size_t j = 0; j < i; ++j)
            if (std::abs(starts[i] - starts[j]) < 1.2)
                return fmt::format("starts x = {} and x = {} stand too close together", starts[j], starts[i]);
    }
    if (auto e = checkReach(d, out)) return e;
    for (int i = 0; i < 3; ++i) {
        if (auto e = planAi(d, i, out)) return e;
        if (auto e = checkWaypoints(out, i)) return e;
    }
    return std::nullopt;
}

}  // namespace bw::levelgen
