#include "platform/render/gl/sdl_library.h"

#ifndef __EMSCRIPTEN__
#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#endif

#ifdef __EMSCRIPTEN__

namespace bw::gl {

bool openSdl(std::string&) {
    return true;
}

}  // namespace bw::gl

#else

namespace bw::gl {

namespace {

// The library's soname, which every SDL 2 release keeps.
constexpr const char* kSdlLibrary = "libSDL2-2.0.so.0";

void*& sdlHandle() {
    static void* handle = nullptr;
    return handle;
}

// The opened library's `name`, as the function type of its declaration in
// SDL's headers. A call before openSdl() succeeded, or a symbol this SDL
// lacks, is a fault of the build: it ends the process with its name.
template <class F>
F sdlSymbol(const char* name) {
    void* fn = sdlHandle() ? dlsym(sdlHandle(), name) : nullptr;
    if (!fn) {
        std::fprintf(stderr, "%s called without %s: %s\n", name, kSdlLibrary,
                     sdlHandle() ? dlerror() : "not opened");
        std::abort();
    }
    return reinterpret_cast<F>(fn);
}

}  // namespace

bool openSdl(std::string& error) {
    if (sdlHandle()) return true;
    // Lazy binding and local symbols: SDL's own libraries resolve what they
    // use as they use it, and nothing else in the process sees SDL's names.
    sdlHandle() = dlopen(kSdlLibrary, RTLD_LAZY | RTLD_LOCAL);
    if (!sdlHandle()) {
        const char* why = dlerror();
        error = std::string(kSdlLibrary) + " could not be loaded: " + (why ? why : "unknown reason");
        return false;
    }
    return true;
}

}  // namespace bw::gl

// The SDL functions the engine calls, defined here in place of the library's:
// each finds its namesake in the opened library once and calls it. A
// definition whose parameters differ from SDL's header does not compile.
// NOLINTBEGIN(cppcoreguidelines-macro-usage,bugprone-macro-parentheses)
#define BW_SDL_FORWARD(ret, name, params, args)                             \
    extern "C" ret SDLCALL name params {                                    \
        static const auto real = bw::gl::sdlSymbol<decltype(&name)>(#name); \
        return real args;                                                   \
    }

BW_SDL_FORWARD(SDL_bool, SDL_SetHint, (const char* name, const char* value), (name, value))
BW_SDL_FORWARD(int, SDL_InitSubSystem, (Uint32 flags), (flags))
BW_SDL_FORWARD(void, SDL_QuitSubSystem, (Uint32 flags), (flags))
BW_SDL_FORWARD(const char*, SDL_GetError, (void), ())
BW_SDL_FORWARD(int, SDL_GL_SetAttribute, (SDL_GLattr attr, int value), (attr, value))
BW_SDL_FORWARD(SDL_Window*, SDL_CreateWindow, (const char* title, int x, int y, int w, int h, Uint32 flags),
               (title, x, y, w, h, flags))
BW_SDL_FORWARD(void, SDL_ShowWindow, (SDL_Window * window), (window))
BW_SDL_FORWARD(void, SDL_DestroyWindow, (SDL_Window * window), (window))
BW_SDL_FORWARD(SDL_GLContext, SDL_GL_CreateContext, (SDL_Window * window), (window))
BW_SDL_FORWARD(void, SDL_GL_DeleteContext, (SDL_GLContext context), (context))
BW_SDL_FORWARD(int, SDL_GL_SetSwapInterval, (int interval), (interval))
BW_SDL_FORWARD(void, SDL_GL_SwapWindow, (SDL_Window * window), (window))
BW_SDL_FORWARD(void, SDL_GL_GetDrawableSize, (SDL_Window * window, int* w, int* h), (window, w, h))
BW_SDL_FORWARD(void, SDL_GetWindowSize, (SDL_Window * window, int* w, int* h), (window, w, h))
BW_SDL_FORWARD(int, SDL_PollEvent, (SDL_Event * event), (event))
BW_SDL_FORWARD(int, SDL_WaitEventTimeout, (SDL_Event * event, int timeout), (event, timeout))
BW_SDL_FORWARD(Uint64, SDL_GetTicks64, (void), ())
BW_SDL_FORWARD(int, SDL_OpenURL, (const char* url), (url))
BW_SDL_FORWARD(int, SDL_NumHaptics, (void), ())
BW_SDL_FORWARD(SDL_Haptic*, SDL_HapticOpen, (int device_index), (device_index))
BW_SDL_FORWARD(void, SDL_HapticClose, (SDL_Haptic * haptic), (haptic))
BW_SDL_FORWARD(int, SDL_HapticRumbleInit, (SDL_Haptic * haptic), (haptic))
BW_SDL_FORWARD(int, SDL_HapticRumblePlay, (SDL_Haptic * haptic, float strength, Uint32 length),
               (haptic, strength, length))
// NOLINTEND(cppcoreguidelines-macro-usage,bugprone-macro-parentheses)

#endif
