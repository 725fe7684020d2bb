#pragma once
// The one include for GL entry points inside platform/render/gl: libepoxy
// resolves them from the current EGL context, so nothing here links a GL
// library directly. Never included by headers outside this folder.
#include <epoxy/gl.h>
