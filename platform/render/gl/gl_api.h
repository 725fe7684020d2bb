#pragma once
// The one include for GL entry points inside platform/render/gl: libepoxy
// resolves them from the current EGL context, so nothing here links a GL
// library directly. In the browser, emscripten's GLES 3 header maps them onto
// WebGL 2. Never included by headers outside this folder.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>

#include <cstdio>
#else
#include <epoxy/gl.h>
#endif

namespace bw::gl {

/// The current context's version times ten (30 for 3.0), 0 with none current.
inline int contextVersion() {
#ifdef __EMSCRIPTEN__
    // WebGL reports "OpenGL ES 3.0 (WebGL 2.0 ...)"; no context, no string.
    const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0, minor = 0;
    if (!v || std::sscanf(v, "OpenGL ES %d.%d", &major, &minor) != 2) return 0;
    return major * 10 + minor;
#else
    return epoxy_gl_version();
#endif
}

/// Whether the current context is desktop GL rather than GL ES.
inline bool contextIsDesktop() {
#ifdef __EMSCRIPTEN__
    return false;
#else
    return epoxy_is_desktop_gl();
#endif
}

}  // namespace bw::gl
