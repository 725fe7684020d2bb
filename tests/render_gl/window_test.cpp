// The windowed binary on SDL's offscreen driver: frames, the exit line and
// the screenshot; and the one line it prints when there is no display.
#include <gmock/gmock.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace bw::test {
namespace {

using ::testing::HasSubstr;

Outcome run(const std::string& env, const std::string& args) {
    return runBinary(env, args);
}

// Width and height from a PNG's header chunk.
bool pngSize(const std::filesystem::path& file, uint32_t& w, uint32_t& h) {
    std::ifstream in(file, std::ios::binary);
    std::array<unsigned char, 24> head{};
    if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return false;
    if (head[1] != 'P' || head[2] != 'N' || head[3] != 'G') return false;
    auto be = [&](int at) {
        return uint32_t(head[at]) << 24 | uint32_t(head[at + 1]) << 16 | uint32_t(head[at + 2]) << 8 |
               head[at + 3];
    };
    w = be(16);
    h = be(20);
    return true;
}

class Window : public ::testing::Test {
protected:
    // The offscreen driver needs no display; the demo game's scene comes from the test data.
    std::string env() const {
        return "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen MESA_GLES_VERSION_OVERRIDE=3.0 "
               "ASAN_OPTIONS=detect_leaks=0";
    }
    TempDir tmp{"brickway-window-test"};
    const std::filesystem::path dir = tmp.path();
};

TEST_F(Window, RunsItsFramesAndWritesTheLastAsAPortraitPng) {
    const auto shot = dir / "last.png";
    Outcome r = runDemo(env(), "--scene 0 --frames 12 --screenshot " + shot.string() + " --data-dir " +
                                   (dir / "data").string());
    if (r.out.find("no OpenGL ES 3.0 context") != std::string::npos) GTEST_SKIP() << r.out;
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_THAT(r.out, HasSubstr(R"("scene":0)"));
    EXPECT_THAT(r.out, HasSubstr(R"("frames":12)"));
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(pngSize(shot, w, h)) << "no PNG at " << shot;
    EXPECT_EQ(w, 540u);
    EXPECT_EQ(h, 960u);
}

TEST_F(Window, WithoutADisplayItSuggestsHeadlessAndExitsOne) {
    Outcome r =
        run("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", "--frames 1 --data-dir " + dir.string());
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.out, HasSubstr("--headless"));
}

// The binary is not linked against SDL: a headless run loads neither it nor
// the display libraries under it, and a window opens it all the same. The
// loader's own trace (LD_DEBUG) names every library a process loads.
TEST_F(Window, OnlyAWindowLoadsSdlAndTheDisplayLibraries) {
    const std::string data = " --data-dir " + (dir / "data").string();
    Outcome headless = runDemo(env() + " LD_DEBUG=files", "--headless --frames 1" + data);
    ASSERT_EQ(headless.status, 0) << headless.out;
    ASSERT_THAT(headless.out, HasSubstr("libc.so")) << "no loader trace";
    for (const char* lib : {"libSDL2", "libX11", "libwayland", "libasound", "libpulse"})
        EXPECT_THAT(headless.out, ::testing::Not(HasSubstr(lib))) << lib;
    Outcome windowed = runDemo(env() + " LD_DEBUG=files", "--frames 1" + data);
    if (windowed.out.find("no OpenGL ES 3.0 context") != std::string::npos) GTEST_SKIP() << windowed.out;
    ASSERT_EQ(windowed.status, 0) << windowed.out;
    EXPECT_THAT(windowed.out, HasSubstr("libSDL2-2.0.so.0"));
}

}  // namespace
}  // namespace bw::test
