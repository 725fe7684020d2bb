// The real binary plays a built level for a few seconds and its last frame is
// read back. Regions are checked against loose colour rules rather than a
// golden image, so a newer Mesa (other rounding, other dithering) still
// passes while a black frame, a missing level, a missing in-play screen or
// invisible runners do not.
#include <gmock/gmock.h>
#include <stb/stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "gl_fixture.h"
#include "levels/game_manager.h"
#include "platform/engine/engine.h"
#include "support/run_binary.h"

namespace bw::test {
namespace {

// Runs the binary for `seconds` of game time. The game is the same at any
// drawn rate, so the window draws as few frames as it may: the lowest rate at
// which a frame's ticks stay within what one frame may run (8 a second, 7.5
// ticks each). Six seconds of play then take 48 frames, not six seconds.
constexpr int kFewestFramesPerSecond = (60 + Engine::kMaxTicksPerFrame - 1) / Engine::kMaxTicksPerFrame;

Outcome run(const std::string& env, int seconds, const std::string& args) {
    return runBinary(env, "--seconds " + std::to_string(seconds) + " --fps " +
                              std::to_string(kFewestFramesPerSecond) + " " + args);
}

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    Rgb at(int x, int y) const {
        const unsigned char* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
        return {p[0], p[1], p[2]};
    }
    // Share (0..1) of the pixels in the box [x0,x1) x [y0,y1), given as
    // fractions of the frame, that satisfy `test`; `count` gets the number.
    double share(double x0, double y0, double x1, double y1, const std::function<bool(Rgb)>& test,
                 int* count = nullptr) const {
        const int ax = int(x0 * width), bx = int(x1 * width);
        const int ay = int(y0 * height), by = int(y1 * height);
        int hits = 0;
        for (int y = ay; y < by; ++y)
            for (int x = ax; x < bx; ++x)
                if (test(at(x, y))) ++hits;
        if (count) *count = hits;
        const int all = (bx - ax) * (by - ay);
        return all > 0 ? double(hits) / all : 0.0;
    }
};

bool load(const std::filesystem::path& file, Image& img) {
    int n = 0;
    unsigned char* px = stbi_load(file.string().c_str(), &img.width, &img.height, &n, 3);
    if (!px) return false;
    img.rgb.assign(px, px + size_t(img.width) * size_t(img.height) * 3);
    stbi_image_free(px);
    return true;
}

// The camera's default clear colour, the sky wherever no geometry covers it.
constexpr Rgb kSky{89, 163, 242};

// A runner's bricks are lit and shaded, so brightness varies but the hue
// stays: compare both colours scaled to their brightest channel. At 0.07 the
// water, the ground, the field bricks and the coins stay distinct from every
// outfit's colour.
bool stackHue(Rgb c, const Color& s) {
    const int m = std::max({c.r, c.g, c.b});
    if (m < 60) return false;  // shadowed sides carry too little colour to judge
    const double sm = std::max({s.r, s.g, s.b});
    const double n[3] = {double(c.r) / m, double(c.g) / m, double(c.b) / m};
    const double want[3] = {s.r / sm, s.g / sm, s.b / sm};
    for (int k = 0; k < 3; ++k)
        if (std::abs(n[k] - want[k]) > 0.07) return false;
    return true;
}

// The character each runner wears, from the level manager's log lines
// ("Ai_1 wears character 7"); -1 for a runner not dressed.
std::array<int, 4> worn(const std::string& log) {
    const char* names[] = {"Player", "Ai", "Ai_1", "Ai_2"};
    std::array<int, 4> out{-1, -1, -1, -1};
    for (size_t i = 0; i < out.size(); ++i) {
        const std::string key = std::string("] ") + names[i] + " wears character ";
        const size_t at = log.find(key);
        if (at != std::string::npos) out[i] = std::atoi(log.c_str() + at + key.size());
    }
    return out;
}

bool black(Rgb c) {
    return c.luma() < 16;
}
bool ground(Rgb c) {
    return c.g > c.r + 30 && c.g > c.b + 30;
}
bool water(Rgb c) {
    return c.b > c.r + 60 && c.b > c.g + 30;
}
bool white(Rgb c) {
    return std::min({c.r, c.g, c.b}) >= 225;
}
bool coinYellow(Rgb c) {
    return c.r >= 200 && c.g >= 150 && c.b <= 120 && c.r - c.b >= 120;
}

class LevelScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps two suites run side by side out of each other's files.
        dir = std::filesystem::temp_directory_path() /
              ("brickway-level-screenshot-test-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    // A failing frame is kept so it can be looked at.
    void TearDown() override {
        if (HasFailure())
            std::printf("screenshot kept in %s\n", dir.string().c_str());
        else
            std::filesystem::remove_all(dir);
    }
    // BRICKWAY_ASSETS is left alone on purpose: the game's own build list
    // makes the level, not the test data.
    static std::string env() {
        return "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen MESA_GLES_VERSION_OVERRIDE=3.0 "
               "ASAN_OPTIONS=detect_leaks=0";
    }
    std::filesystem::path dir;
};

// Seed 2 at 5 s of game time: the level fills the frame (ground and water),
// the level label and coin counter are up, a runner's stack stands in the
// middle of the frame and all four runners are in view. At 5 s they are
// bridging the first gap side by side; by 8 s the player has run ahead on the
// speed a bridge gives and the computer runners are behind the camera.
TEST_F(LevelScreenshot, ShowsTheLevelTheInPlayScreenAndTheRace) {
    const auto shot = dir / "level.png";
    Outcome r = run(env(), 4,
                    "--scene 2 --autoplay --seed 2 --screenshot " + shot.string() + " --data-dir " +
                        (dir / "data").string());
    if (r.out.find("no OpenGL ES 3.0 context") != std::string::npos) GTEST_SKIP() << r.out;
    ASSERT_EQ(r.status, 0) << r.out;

    Image img;
    ASSERT_TRUE(load(shot, img)) << "no readable PNG at " << shot << "\n" << r.out;
    ASSERT_EQ(img.width, 540);
    ASSERT_EQ(img.height, 960);

    // The level is drawn: most of the frame is neither clear colour nor black.
    const double drawn = img.share(0, 0, 1, 1, [](Rgb c) { return !near(c, kSky, 16) && !black(c); });
    EXPECT_GT(drawn, 0.6) << "centre pixel " << img.at(270, 480);

    // Ground greens or water blue make up most of the lower half.
    const double floor = img.share(0, 0.5, 1, 1, [](Rgb c) { return ground(c) || water(c); });
    EXPECT_GT(floor, 0.5) << "lower-half sample " << img.at(100, 900);

    // The in-play screen: white label text at the top centre...
    int label = 0;
    img.share(0.3, 0.02, 0.7, 0.11, white, &label);
    EXPECT_GT(label, 150) << "label-area sample " << img.at(270, 62);

    // ...and the coin icon of the counter to the top right.
    int coin = 0;
    img.share(0.5, 0.01, 0.8, 0.11, coinYellow, &coin);
    EXPECT_GT(coin, 200) << "coin-area sample " << img.at(310, 50);

    // Each runner's bricks are in the colour of the character it wears.
    const std::array<int, 4> characters = worn(r.out);
    const char* names[] = {"player", "Ai", "Ai_1", "Ai_2"};
    for (size_t i = 0; i < characters.size(); ++i) ASSERT_GE(characters[i], 0) << names[i] << " not dressed";

    // The player's stack stands in the middle of the frame, below the
    // camera's look point (two thirds down, its stack just below it): its
    // colour covers a fair patch there.
    const Color mine = GameManager::stackColour(characters[0]);
    int own = 0;
    img.share(
        0.3, 0.3, 0.7, 0.85, [&](Rgb c) { return stackHue(c, mine); }, &own);
    EXPECT_GT(own, 1000) << "the player's stack is not in its outfit's colour";

    // The race: every runner's colour (its stack, or the bridge it is laying)
    // shows somewhere below the counter. A runner out of frame leaves at most
    // a few stray pixels of its hue; a stack or a bridge in view gives thousands.
    for (size_t i = 0; i < characters.size(); ++i) {
        const Color colour = GameManager::stackColour(characters[i]);
        int n = 0;
        img.share(
            0, 0.12, 1, 1, [&](Rgb c) { return stackHue(c, colour); }, &n);
        EXPECT_GT(n, 600) << names[i] << " (character " << characters[i]
                          << ") has no bricks of its colour in the frame";
    }
}

// The screens as a player meets them, seed 2: at 6 s the race is on and the
// progress bar part-filled under the level label; at 12 s the level is won,
// the coins have landed and the counter shows the balance the steps gave.
TEST_F(LevelScreenshot, TheBarFillsInPlayAndTheCounterCountsOnTheWinScreen) {
    auto shoot = [&](const char* name, int seconds, Image& img) {
        const auto shot = dir / name;
        Outcome r = run(env(), seconds,
                        "--scene 2 --autoplay --seed 2 --screenshot " + shot.string() + " --data-dir " +
                            (dir / name).string() + "-data");
        if (r.out.find("no OpenGL ES 3.0 context") != std::string::npos) return false;
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_TRUE(load(shot, img)) << r.out;
        return true;
    };
    Image play, win;
    if (!shoot("play.png", 6, play)) GTEST_SKIP() << "no GL";
    ASSERT_TRUE(shoot("win.png", 12, win));
    ASSERT_EQ(play.width, 540);
    ASSERT_EQ(win.width, 540);

    auto gold = [](Rgb c) { return c.r >= 200 && c.g >= 160 && c.b <= 110; };
    // The empty end is the translucent dark panel: dark whatever the camera
    // shows behind it (sea or steps), and never the fill's gold.
    auto barDark = [&](Rgb c) { return c.luma() < 110 && !gold(c); };
    // The bar, 136 pixels down from the top between x 115 and 425: filled
    // (gold) from its left end, empty (the dark panel) at its right end.
    EXPECT_GT(play.share(0.23, 0.137, 0.26, 0.145, gold), 0.8) << play.at(130, 136);
    EXPECT_GT(play.share(0.74, 0.137, 0.77, 0.145, barDark), 0.8) << play.at(410, 136);

    // The win screen: the gold title at the top, the green Continue button
    // low down (above the banner while one shows, lower while it is hidden).
    EXPECT_GT(win.share(0.1, 0.09, 0.9, 0.15, gold), 0.08) << win.at(270, 115);
    auto green = [](Rgb c) { return c.g > c.r + 60 && c.g > c.b + 60; };
    EXPECT_GT(win.share(0.3, 0.75, 0.7, 0.96, green), 0.2) << win.at(200, 815);
    // The counter's digits, right-aligned in the top bar: "0" before the
    // race, the three digits of the balance once the coins have landed.
    int before = 0, after = 0;
    play.share(0.62, 0.02, 0.96, 0.062, white, &before);
    win.share(0.62, 0.02, 0.96, 0.062, white, &after);
    EXPECT_GT(before, 20);
    EXPECT_GT(after, 2 * before) << "the counter did not count up";
}

}  // namespace
}  // namespace bw::test
