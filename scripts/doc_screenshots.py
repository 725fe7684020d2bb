#!/usr/bin/env python3
"""Takes the screenshots in docs/screenshots/: levels 1, 10, 20 and 30 at the
start and in the race, offscreen at 540 x 960 with the bot playing, shrunk
to a third.

Each run gets a progress file of a player who won every level before the
one shown, so its label and theme are the ones that player sees.

    scripts/doc_screenshots.py [BINARY]     (default build/release/brickway)

With --sheet it makes the contact sheets instead: all thirty levels at the
start and in the race (SHEET_RACE_SECONDS, seed 1), each shrunk to a sixth and
laid out six to a row in levels_start.png and levels_race.png.

    scripts/doc_screenshots.py --sheet [BINARY]
"""
import os
import concurrent.futures
import sqlite3
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "docs", "screenshots")
FIRST_LEVEL_SCENE = 2  # build index of level 1
# Level, the game seconds of its race shot (far enough in that the runners
# have spread out and bridged, not yet at the finish) and the bot's seed (one
# whose player is still in the race then).
SHOTS = [(1, 4, 1), (10, 8, 1), (20, 16, 2), (30, 8, 1)]
START_SECONDS = 1
SHRINK = 3
LEVELS = 30
SHEET_RACE_SECONDS = 6
SHEET_SHRINK = 6
SHEET_COLUMNS = 6


def theme_after(starts):
    """The stored theme rotation ("bg", "matno") after that many level starts:
    the theme moves on every sixth start, through six themes."""
    bg, mat = 0, 0
    for _ in range(starts):
        if bg < 5:
            bg += 1
        else:
            bg, mat = 0, (mat + 1) % 6
    return bg, mat


def seed_progress(data_dir, level):
    """A player who won every level before this one, at its first start."""
    bg, mat = theme_after(level - 1)
    db = sqlite3.connect(os.path.join(data_dir, "progress.db"))
    db.execute("CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID")
    db.executemany("INSERT INTO settings VALUES (?, ?)",
                   [("level", level - 1 + FIRST_LEVEL_SCENE), ("levelshow", level), ("bg", bg), ("matno", mat)])
    db.commit()
    db.close()


def read_png(path):
    """The 8-bit RGB PNGs the game writes: width, height and rows of bytes."""
    data = open(path, "rb").read()
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        (size,) = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + size]
        pos += 12 + size
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if (depth, colour, interlace) != (8, 2, 0):
                sys.exit(f"{path}: not an 8-bit RGB PNG")
        elif kind == b"IDAT":
            idat += body
    raw, stride, rows = zlib.decompress(idat), width * 3, []
    prev = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - 3] if x >= 3 else 0
            b = prev[x]
            c = prev[x - 3] if x >= 3 else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, rows


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def shrunk(src, k):
    """Each pixel of the result is the mean of a k x k block."""
    width, height, rows = read_png(src)
    w, h = width // k, height // k
    out = []
    for y in range(h):
        block = rows[y * k:(y + 1) * k]
        line = bytearray()
        for x in range(w * 3):
            px, ch = divmod(x, 3)
            line.append(sum(r[(px * k + dx) * 3 + ch] for r in block for dx in range(k)) // (k * k))
        out.append(line)
    return w, h, out


def shot(binary, env, level, seconds, seed, k):
    """One level after `seconds` of play, shrunk by k."""
    with tempfile.TemporaryDirectory() as data_dir:
        seed_progress(data_dir, level)
        full = os.path.join(data_dir, "full.png")
        subprocess.run([binary, "--scene", str(level - 1 + FIRST_LEVEL_SCENE), "--autoplay", "--seed", str(seed),
                        "--seconds", str(seconds), "--screenshot", full, "--data-dir", data_dir],
                       env=env, check=True, stdout=subprocess.DEVNULL)
        return shrunk(full, k)


def sheet(binary, env):
    for moment, seconds in (("start", START_SECONDS), ("race", SHEET_RACE_SECONDS)):
        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            tiles = list(pool.map(lambda lv: shot(binary, env, lv, seconds, 1, SHEET_SHRINK), range(1, LEVELS + 1)))
        w, h = tiles[0][0], tiles[0][1]
        rows_n = (LEVELS + SHEET_COLUMNS - 1) // SHEET_COLUMNS
        out = [bytearray(w * SHEET_COLUMNS * 3) for _ in range(h * rows_n)]
        for i, (_, _, rows) in enumerate(tiles):
            r, c = divmod(i, SHEET_COLUMNS)
            for y in range(h):
                out[r * h + y][c * w * 3:(c + 1) * w * 3] = rows[y]
        write_png(os.path.join(OUT, f"levels_{moment}.png"), w * SHEET_COLUMNS, h * rows_n, out)
        print(f"levels_{moment}.png")


def main():
    args = [a for a in sys.argv[1:] if a != "--sheet"]
    binary = args[0] if args else os.path.join(ROOT, "build", "release", "brickway")
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", MESA_GLES_VERSION_OVERRIDE="3.0", ALSOFT_DRIVERS="null")
    env.pop("DISPLAY", None)
    if "--sheet" in sys.argv[1:]:
        sheet(binary, env)
        return
    for level, race_seconds, seed in SHOTS:
        for moment, seconds in (("start", START_SECONDS), ("race", race_seconds)):
            write_png(os.path.join(OUT, f"level{level}_{moment}.png"), *shot(binary, env, level, seconds, seed, SHRINK))
            print(f"level{level}_{moment}.png")


if __name__ == "__main__":
    main()
