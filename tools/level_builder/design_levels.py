#!/usr/bin/env python3
"""Writes the level descriptions tools/levels/level1.json ... level30.json.

The difficulty curve lives here, as numbers per level, so that it can be read
and changed in one place; the level builder then checks every description it
turns into a scene. Run from the repository root:

    python3 tools/level_builder/design_levels.py

What rises over the curve: the number of platforms (3 to 7), the gaps (5 to
about 12), the finish stairs (10 to 20 steps), and the scarcity of bricks (the
rows a platform holds beyond what its gap takes). The platforms get narrower.
From level 3 on the first platform has no brick within reach of the player's
start line, so a runner that is never steered falls into the first gap.

The layouts cycle so that no two consecutive levels look alike:
  block   one wide field in the middle (the first two levels only)
  twin    two fields, left and right of a clear middle
  stagger two fields one behind the other, first left then right
  sides   narrow fields along both edges of a narrower platform
  zigzag  platforms offset left and right, the fields on the far side
  triple  three narrow fields across a wide platform, the middle one offset

On top of the field layout every level has a course shape of its own
(SHAPES): `bend` swings the platforms sideways along an arc or an S, so the
gaps are crossed on the diagonal and the runner has to turn; `drop` steps each
platform down below the one before; `narrow` makes the platforms narrow ways;
`isles` adds short platforms, islands to hop between; `fork` widens one gap
and puts a small island beside it, a long way round over two short gaps.

The computer runners' lanes run between two columns of a field, which takes
two bricks a row; `wiggle` makes them weave across their field instead, which
costs them distance: the knob that sets how hard a level is to win.
"""
import json
import math
import os

LEVELS = 30
DX, DZ = 1.3, 1.5  # brick spacing across and along the track
BRICKS_PER_UNIT = 1.15
AI_MARGIN = 1.15

# Per level: how easy it is to win, tuned with level_playtest so that the
# autoplay bot wins 30-80 % of the runs, more in the early levels. Up from 0 a
# level holds more bricks than its gaps take (up to 2 rows more), then the
# computer runners weave across their fields, which costs them distance;
# down from 0 the spare rows go, then the gaps widen by half a unit a step.
EASE = {1: 0, 2: -2, 3: -5, 4: 7, 5: 5, 6: -2, 7: 4.5, 8: -2, 9: 6, 10: 6, 11: 5, 12: -2, 13: -3, 14: 8, 15: 4, 16: 4, 17: 8, 18: -3, 19: 8, 20: 4.5, 21: 4.75, 22: 5, 23: -6, 24: 6, 25: 4.75, 26: 4.75, 27: 4, 28: 3, 29: 6, 30: 5}


def extra_rows(i):
    return max(0, min(4, 2 + EASE[i]))


def wiggle(i):
    return 0.4 * max(0, EASE[i] - 2)


# Gaps widened by hand where the ease alone jumps past the band.
WIDER = {4: 1.0}


def gap_delta(i):
    return 0.5 * max(0, -EASE[i] - 2) + WIDER.get(i, 0)


CYCLE = ["twin", "stagger", "sides", "zigzag", "triple"]


def bricks_for_gap(gap):
    return math.ceil(gap * BRICKS_PER_UNIT) + 1


# The course shape of every level; the first five teach one idea each:
# run, collect, bridge, steer to a field, choose a route.
SHAPES = {
    1: {}, 2: {"shift": 2.0}, 3: {"longer": 2.0}, 4: {"bend": 3.0, "wave": "arc"}, 5: {"fork": 1},
    6: {"drop": True}, 7: {"narrow": 7.0}, 8: {"isles": 2}, 9: {"bend": 4.5, "wave": "s"},
    10: {"fork": 2, "drop": True}, 11: {"bend": 4.0, "wave": "arc", "narrow": 8.0},
    12: {"isles": 2, "drop": True}, 13: {"fork": 1, "bend": 3.0, "wave": "s"}, 14: {"narrow": 6.5},
    15: {"bend": 5.0, "wave": "zig"}, 16: {"drop": True, "narrow": 7.5}, 17: {"fork": 3},
    18: {"isles": 3, "bend": 3.0, "wave": "arc"}, 19: {"drop": True, "bend": 4.0, "wave": "s"},
    20: {"fork": 2, "narrow": 8.0}, 21: {"bend": 5.5, "wave": "arc"}, 22: {"isles": 2, "narrow": 7.0},
    23: {"drop": True, "fork": 4}, 24: {"bend": 4.0, "wave": "zig", "drop": True},
    25: {"isles": 3, "fork": 2}, 26: {"narrow": 6.5, "bend": 3.5, "wave": "s"}, 27: {"drop": True, "isles": 2},
    28: {"fork": 3, "bend": 4.0, "wave": "arc"}, 29: {"narrow": 7.0, "drop": True, "bend": 3.0, "wave": "zig"},
    30: {"fork": 2, "isles": 2, "bend": 4.0, "wave": "s"},
}


# The track's pieces, each first on a level of its own, then with the others.
MECHANICS = {
    6: {"pads"}, 8: {"bonus"}, 9: {"push"}, 10: {"moving"}, 11: {"pads"},
    13: {"bonus", "moving"}, 14: {"push"}, 15: {"pads"}, 16: {"push"}, 17: {"bonus", "pads"},
    19: {"pads"}, 20: {"moving", "push"}, 21: {"bonus"}, 22: {"push"}, 23: {"moving"}, 24: {"pads"},
    25: {"bonus", "pads", "moving"}, 26: {"pads"}, 27: {"push", "bonus"}, 28: {"bonus", "moving"},
    29: {"pads"}, 30: {"push", "pads", "moving"},
}


def bend_of(shape, p, n):
    """The platform's sideways offset along the course's bend."""
    a = shape.get("bend", 0)
    if not a or n < 2:
        return shape.get("shift", 0) if p == 1 else 0.0
    t = p / (n - 1)
    wave = shape.get("wave", "arc")
    if wave == "arc":
        return round(a * math.sin(math.pi * t), 2)
    if wave == "s":
        return round(a * math.sin(2 * math.pi * t), 2)
    return a * (0 if p == 0 else (1 if p % 2 else -1)) / 2  # zig: left and right of the middle


def layout_of(i):
    if i <= 2:
        return "block"
    return CYCLE[(i - 3) % len(CYCLE)]


def gaps_of(i, n):
    t = (i - 1) / (LEVELS - 1)
    base = 5 + 5.5 * t
    return [round((base + 0.8 * k) * 2) / 2 + gap_delta(i) for k in range(n - 1)]


def fields_for(kind, width, rows, px, platform_index, last):
    """Fields of one platform (centre lines relative to the platform) and the
    x of the platform itself."""
    z = 5 if platform_index == 0 else 4
    side = 1 if platform_index % 2 == 0 else -1
    if kind == "block":
        cols = 8 if width >= 12 else 6
        return px, [{"rows": rows, "columns": cols, "at": [0, z]}]
    if kind == "twin":
        off = width / 2 - 0.8 - DX
        return px, [{"rows": rows, "columns": 3, "at": [-off + DX / 2, z]},
                    {"rows": rows, "columns": 3, "at": [off - DX / 2, z]}]
    if kind == "stagger":
        half = max(3, rows // 2 + 1)
        off = width / 2 - 0.8 - DX * 1.5
        return px, [{"rows": half, "columns": 4, "at": [-side * off, z]},
                    {"rows": half, "columns": 4, "at": [side * off, z + half * DZ + 1.5]}]
    if kind == "sides":
        off = width / 2 - 1.0 - DX / 2
        return px, [{"rows": rows, "columns": 3, "at": [-off + DX / 2, z]},
                    {"rows": rows, "columns": 3, "at": [off - DX / 2, z]}]
    if kind == "zigzag":
        shift = 0 if platform_index == 0 else side * 2.5
        off = width / 2 - 0.8 - DX
        # The bricks lie on the side away from the track's middle line.
        sgn = 1 if shift >= 0 else -1
        if platform_index == 0:
            return shift, [{"rows": rows, "columns": 3, "at": [-off, z]},
                           {"rows": rows, "columns": 3, "at": [off, z]}]
        return shift, [{"rows": rows, "columns": 3, "at": [sgn * off, z]},
                       {"rows": rows, "columns": 2, "at": [-sgn * (off + DX / 2), z + 2]}]
    if kind == "triple":
        off = width / 2 - 0.8 - DX / 2
        outer = [{"rows": rows, "columns": 2, "at": [-off, z]}, {"rows": rows, "columns": 2, "at": [off, z]}]
        if platform_index == 0:  # the start line stays clear
            return px, outer
        return px, outer[:1] + [{"rows": max(3, rows - 2), "columns": 2, "at": [side * 2.2, z + 3]}] + outer[1:]
    raise ValueError(kind)


def clear_start(field, px):
    """Moves a field of the first platform off the start line: a runner that
    is never steered must find no brick within reach (the sense volume meets a
    brick whose centre is less than 1 to the side)."""
    cols = columns_of(field, px)
    near = min(abs(c) for c in cols)
    if near >= 1.9 or (min(cols) < 0 < max(cols)):
        return field
    field = dict(field)
    # Drop the column nearest the start line until none is within reach.
    while near < 1.9 and field["columns"] > 2:
        outward = 1 if cols[0] > 0 else -1
        field["columns"] -= 1
        field["at"] = [round(field["at"][0] + outward * DX / 2, 3), field["at"][1]]
        cols = columns_of(field, px)
        near = min(abs(c) for c in cols)
    if near < 1.9:
        field["at"] = [round(field["at"][0] + (1.9 - near) * (1 if cols[0] > 0 else -1), 3), field["at"][1]]
    return field


def columns_of(field, px):
    cx = px + field["at"][0]
    n = field["columns"]
    return [cx + (c - (n - 1) / 2) * DX for c in range(n)]


def bricks_for_crossing(gap, across):
    return bricks_for_gap(math.hypot(gap, across))


def design(i):
    t = (i - 1) / (LEVELS - 1)
    kind = layout_of(i)
    shape = SHAPES[i]
    isles = shape.get("isles", 0)
    n = 3 + round(t * 4) + isles
    gaps = gaps_of(i, n)
    if isles:  # islands: short hops, the gaps of the level before the extra platforms
        # A runner that hops off an empty stack clears 4.5 onto a lower platform.
        hop = 6.0 if shape.get("drop") else 4.5
        gaps = [max(hop, g - 1.5) for g in gaps_of(i, n - isles)] + [hop] * isles
        gaps = gaps[: n - 1]
    if "longer" in shape:
        gaps = [g + shape["longer"] for g in gaps]
    fork = shape.get("fork")
    if fork is not None:
        fork = min(fork, n - 2)
        gaps[fork] += 5.0
    width = 12.0 if kind in ("block", "triple", "twin") else round(12 - 2.5 * t, 1)
    if kind == "sides":
        width = max(9.0, width - 1)
    if "narrow" in shape:
        width = min(width, shape["narrow"])
        if kind in ("twin", "triple", "zigzag"):
            kind = "sides"
    if isles:
        width = min(width, 9.0)
        if kind in ("triple",):
            kind = "twin"
    xs = [bend_of(shape, p, n) for p in range(n)]
    heights = [round(0.4 * (n - 1 - p), 2) if shape.get("drop") else 0.0 for p in range(n)]
    platforms = []
    for p in range(n):
        last = p == n - 1
        across = abs(xs[p + 1] - xs[p]) if not last else 0
        need = bricks_for_crossing(gaps[p], across) if not last else 6
        rows = math.ceil(AI_MARGIN * need / 2) + 1 + extra_rows(i) if not last else 4
        # The start stays wide enough for four runners side by side.
        w = max(width, 10.0) if p == 0 else width
        fx, fields = fields_for(kind, w, rows, 0.0, p, last)
        fx += xs[p]
        if p == 0 and kind != "block":
            fields = [clear_start(f, fx) for f in fields]
        far = max(f["at"][1] + f["rows"] * DZ for f in fields)
        length = math.ceil(far + (8 if last else 3))
        plat = {"length": length}
        if p > 0:
            plat["gap"] = gaps[p - 1]
        if w != 12.0:
            plat["width"] = w
        if fx:
            plat["x"] = round(fx, 2)
        if heights[p]:
            plat["height"] = heights[p]
        plat["fields"] = fields
        mech = MECHANICS.get(i, set())
        if "pads" in mech and 0 < p < n - 1:
            # Just before the gap on the platform's middle line: top speed into the bridge.
            plat["pads"] = [[0, length - 2.5]]
        if "bonus" in mech and 0 < p < n - 1:
            # Off the lanes, where a runner lands: a detour that pays five bricks.
            side = -1 if p % 2 else 1
            plat["bonus"] = [[round(side * (w / 2 - 1.2), 2), 2.0]]
        if "push" in mech and 0 < p < n - 1:
            # Where a runner lands in the middle: it drifts about 2 off its line.
            plat["pushers"] = [[0, 2.5, 20 if p % 2 else -20]]
        if fork is not None and p == fork + 1:
            # Beside the wide gap, on the side away from the course's bend.
            prev_x = platforms[-1].get("x", 0.0)
            side = -1 if prev_x > 0 or (prev_x == 0 and i % 2) else 1
            g = gaps[fork]
            plat["islands"] = [{"x": round(prev_x + side * (width / 2 + 1.0), 2), "at": round((g - 4) / 2, 2),
                                "length": 4, "width": 4}]
            if "moving" in mech:
                # Out away from the track and back: the long way round needs timing.
                plat["islands"][0]["moves"] = [side * 2.5, 5]
        platforms.append(plat)

    # Lanes: each runner takes its own pair of neighbouring columns in every
    # field it passes (left, middle, right), fields in track order.
    ai = [{"start": 0, "lanes": []} for _ in range(3)]
    wig = wiggle(i)
    for p, plat in enumerate(platforms):
        px = plat.get("x", 0.0)
        w = plat.get("width", width)
        lo, hi = px - w / 2 + 0.9, px + w / 2 - 0.9
        last = p == len(platforms) - 1
        if kind == "stagger":
            groups = [sorted(plat["fields"], key=lambda f: f["at"][1])]
            groups = [[f] for f in groups[0]]
        else:
            groups = [plat["fields"]]
        for k in range(3):
            lane = []
            for g in groups:
                pairs = []
                for f in g:
                    cols = columns_of(f, px)
                    pairs += [((a + b) / 2, f["rows"]) for a, b in zip(cols, cols[1:])]
                pairs.sort()
                pick = [0, len(pairs) // 2, len(pairs) - 1][k]
                if len(pairs) == 4:
                    pick = [0, 2, 3][k]
                m, rows = pairs[pick]
                pts = 1 if last else max(2, rows // (2 * len(groups)) + 1)
                sign = 1 if k != 1 else -1
                lane += [round(min(hi, max(lo, m + (wig if j % 2 else -wig) * sign)), 2) for j in range(pts)]
                lane.append(round(m, 2))
            if not last:
                nxt = platforms[p + 1]
                nx, nw = nxt.get("x", 0.0), nxt.get("width", width)
                exit_lo, exit_hi = max(lo, nx - nw / 2 + 1.0), min(hi, nx + nw / 2 - 1.0)
                if exit_lo > exit_hi:  # a bend: the runner crosses on the diagonal
                    exit_lo = exit_hi = (lo if nx < px else hi)
                out = round(min(exit_hi, max(exit_lo, lane[-1])), 2)
                if out != lane[-1]:
                    lane.append(out)
            ai[k]["lanes"].append(lane)
    # Starts: on each runner's first lane, kept apart from the player at 0.
    starts = []
    for k in range(3):
        s = ai[k]["lanes"][0][0]
        starts.append(s)
    starts = [-3.9, -2.6, 2.6] if kind == "block" else starts
    taken = [0.0]
    first = platforms[0]
    half = first.get("width", width) / 2 - 0.9
    for k in range(3):
        options = [starts[k], -3.9, 3.9, -2.6, 2.6, -5.2, 5.2, -1.3, 1.3] + [x / 10 for x in range(-36, 37)]
        s = next(o for o in options if abs(o) <= half and all(abs(o - t) >= 1.25 for t in taken))
        taken.append(s)
        ai[k]["start"] = round(s, 2)

    steps = 10 + round(t * 10)
    desc = {
        "width": width,
        "spacing": [DX, DZ],
        "playerStart": 0,
    }
    if i == LEVELS:
        desc["lastInCycle"] = True
    desc["platforms"] = platforms
    desc["finish"] = {"line": 4, "steps": steps, "step": [7 if i % 3 else 6, 2],
                      "stepGap": round(1.4 + 0.4 * t, 1)}
    desc["ai"] = ai
    desc["tuning"] = {"coinsNo": 12 + i // 5, "rewardCoins": 50}
    return desc


def dump(desc):
    # One platform and one lane a line, as the hand-written descriptions were.
    out = ["{"]
    keys = list(desc.keys())
    for n, key in enumerate(keys):
        comma = "," if n + 1 < len(keys) else ""
        v = desc[key]
        if key == "platforms":
            out.append('  "platforms": [')
            out += ["    " + json.dumps(p) + ("," if j + 1 < len(v) else "") for j, p in enumerate(v)]
            out.append("  ]" + comma)
        elif key == "ai":
            out.append('  "ai": [')
            for j, a in enumerate(v):
                out.append('    {"start": %s, "lanes": [' % json.dumps(a["start"]))
                out += ["       " + json.dumps(lane) + ("," if m + 1 < len(a["lanes"]) else "")
                        for m, lane in enumerate(a["lanes"])]
                out.append("    ]}" + ("," if j + 1 < len(v) else ""))
            out.append("  ]" + comma)
        else:
            out.append("  %s: %s%s" % (json.dumps(key), json.dumps(v), comma))
    out.append("}")
    return "\n".join(out) + "\n"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = os.path.join(here, "..", "levels")
    for i in range(1, LEVELS + 1):
        with open(os.path.join(target, "level%d.json" % i), "w") as f:
            f.write(dump(design(i)))
    build = os.path.join(here, "..", "..", "assets", "build.json")
    scenes = ["splash", "loader"] + ["level%d" % i for i in range(1, LEVELS + 1)]
    with open(build, "w") as f:
        f.write(json.dumps({"scenes": scenes}) + "\n")


if __name__ == "__main__":
    main()
