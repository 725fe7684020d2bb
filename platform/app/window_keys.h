#pragma once

union SDL_Event;

namespace bw {

class Engine;
class SdlInput;

/// The keyboard of the desktop window: Escape quits (not in a browser page,
/// which the browser closes); Space or Enter taps the primary button (the
/// topmost active one on the screens), so a menu can be passed without the
/// mouse. Returns true when the event asks to quit.
bool handleKey(const SDL_Event& event, Engine& engine, SdlInput& pointer);

}  // namespace bw
