#pragma once
#include <string>

namespace bw::gl {

/// Opens SDL2 for the window, once a process; true when it is usable, false
/// with the reason in `error`. Outside the browser the game is not linked
/// against SDL: it and the fifty-odd display, input and sound libraries it
/// stands on are loaded only here, so a headless run never loads or
/// relocates them. Every SDL function the engine calls resolves into the
/// opened library on its first call, which must come after this one. In the
/// browser SDL is linked in and this only says yes.
bool openSdl(std::string& error);

}  // namespace bw::gl
