// The least a windowed start can cost on this machine: the yardstick of the
// window start benchmark. The same stack as the game's window (SDL2, an
// OpenGL ES 3.0 context through EGL, GL through libepoxy), the same 540 × 960
// window, one cleared frame presented and drawn, then the process ends at
// once, as the game's does (`std::_Exit`). Nothing of the engine is linked.
//
//   brickway_window_floor [--size WxH]
//
// Prints one JSON line: the stages as milliseconds since main() began.
#include <SDL.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "brickway_window_floor: %s: %s\n", what, SDL_GetError());
    std::_Exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    const auto t0 = std::chrono::steady_clock::now();
    int width = 540;
    int height = 960;
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::strcmp(argv[i], "--size") == 0 && std::sscanf(argv[i + 1], "%dx%d", &width, &height) != 2)
            return 2;
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) fail("SDL video");
    const double video = msSince(t0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                          height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!window) fail("window");
    const double windowMs = msSince(t0);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) fail("GLES 3.0 context");
    SDL_GL_SetSwapInterval(0);
    const double contextMs = msSince(t0);
    glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    glFinish();
    std::printf("{\"sdl_video_ms\":%.2f,\"window_ms\":%.2f,\"context_ms\":%.2f,\"presented_ms\":%.2f}\n",
                video, windowMs, contextMs, msSince(t0));
    std::fflush(stdout);
    std::_Exit(0);
}
