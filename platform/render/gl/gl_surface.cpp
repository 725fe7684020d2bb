#include "platform/render/gl/gl_surface.h"

#include <SDL.h>
#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include "platform/render/gl/gl_api.h"
#include "platform/render/gl/scene_target.h"
#include "platform/render/gl/sdl_library.h"

namespace bw::gl {

std::unique_ptr<GlSurface> GlSurface::create(const GlSurfaceDef& def, std::string& error) {
    if (!openSdl(error)) return nullptr;
    // Without this SDL builds GLES contexts through GLX on X11; phones and the
    // offscreen driver use EGL, so the desktop takes the same path.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("SDL video could not start: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (def.resizable) flags |= SDL_WINDOW_RESIZABLE;
    std::unique_ptr<GlSurface> s(new GlSurface);
    // A window and its context with `samples` per pixel (0: none), shown or
    // not; false when no window could be made at all.
    auto open = [&](int samples, bool shown) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 1 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 1 ? samples : 0);
        if (s->context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(s->context_));
        s->context_ = nullptr;
        if (s->window_) SDL_DestroyWindow(s->window_);
        s->window_ =
            SDL_CreateWindow(def.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, def.width,
                             def.height, flags | (shown ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN));
        if (!s->window_) {
            error = std::string("no window: ") + SDL_GetError();
            return false;
        }
        s->context_ = SDL_GL_CreateContext(s->window_);
        return true;
    };
    // Multisampling is for a GPU. A software rasteriser (llvmpipe) grants it
    // and then works every sample on the CPU: making that context took 100 to
    // 300 ms more than the plain one here, and the framebuffer's samples 31 MB
    // at 540 x 960. So the window is made without first, hidden, and only a
    // GPU has it made again with samples; a driver that refuses them keeps
    // the plain one.
    //
    // A page is asked for none. A phone's page is more pixels than the 3D
    // pass's budget, so the scene is drawn apart at the budget and stretched
    // onto the canvas, whose shapes and text are smoothed by their shaders:
    // the canvas's samples bought nothing there, and cost the browser's GPU
    // side (all of it where it draws on the CPU) a frame in twenty.
#ifdef __EMSCRIPTEN__
    const bool probe = false;
    const int samples = 0;
#else
    const bool probe = def.samples > 1;
    const int samples = def.samples;
#endif
    if (!open(probe ? 0 : samples, def.visible && !probe)) return nullptr;
    if (!s->context_ && samples > 1 && !probe && !open(0, def.visible)) return nullptr;
    if (!s->context_) {
        error = std::string("no OpenGL ES 3.0 context: ") + SDL_GetError();
        return nullptr;
    }
    // libepoxy resolves each GL function on its first call, and each time asks
    // whether a GLX context is current by probing for libGLX.so.1 and then
    // libGL.so.1 with RTLD_NOLOAD. Until one of them is loaded the probe misses
    // and repeats, two filesystem searches for every function a frame first
    // uses: about 15 ms of a start-up. Once libGL is loaded the probe succeeds,
    // is remembered, and finds no GLX context, so epoxy still takes the EGL
    // path. The library stays loaded for the process's life (epoxy keeps the
    // handle); where there is none this does nothing. The browser has no
    // epoxy and no shared libraries (dlopen aborts the page there).
#ifndef __EMSCRIPTEN__
    dlopen("libGL.so.1", RTLD_LAZY | RTLD_LOCAL);
#endif
    if (probe) {
        const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        if (name && !isSoftwareRenderer(name)) {
            if (!open(def.samples, def.visible)) return nullptr;
            if (!s->context_ && !open(0, def.visible)) return nullptr;
            if (!s->context_) {
                error = std::string("no OpenGL ES 3.0 context: ") + SDL_GetError();
                return nullptr;
            }
        } else if (def.visible) {
            SDL_ShowWindow(s->window_);
        }
    }
    if (contextVersion() < 30 || contextIsDesktop()) {
        error = "the context is not OpenGL ES 3.0";
        return nullptr;
    }
    // Adaptive sync first (no stutter on a late frame), plain vsync otherwise;
    // the offscreen driver has neither and runs unthrottled.
    if (def.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    if (!def.vsync) SDL_GL_SetSwapInterval(0);
    return s;
}

GlSurface::~GlSurface() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 GlSurface::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
}

glm::ivec2 GlSurface::windowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {w, h};
}

void GlSurface::swap() {
    SDL_GL_SwapWindow(window_);
}

void GlSurface::finish() {
    glFinish();
}

}  // namespace bw::gl
