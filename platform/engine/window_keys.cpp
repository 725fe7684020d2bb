#include "platform/engine/window_keys.h"

#include <SDL.h>

#include <optional>

#include "platform/core/node.h"
#include "platform/engine/engine.h"
#include "platform/input/sdl_input.h"
#include "platform/services/ads.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace bw {

namespace {

// The centre of the last active, interactable button in draw order: the one
// drawn on top, which on every screen of the game is the one to press next.
void findPrimary(const Node& node, std::optional<Vec2>& centre) {
    if (!node.activeSelf()) return;
    const Button* b = node.getComponent<Button>();
    const RectTransform* rt = node.getComponent<RectTransform>();
    if (b && b->interactable && rt && rt->rect().size.x > 0 && rt->rect().size.y > 0)
        centre = rt->rect().center();
    for (const auto& child : node.children()) findPrimary(*child, centre);
}

}  // namespace

bool handleKey(const SDL_Event& e, Engine& engine, SdlInput& pointer) {
    if (e.type != SDL_KEYDOWN || e.key.repeat) return false;
    const SDL_Keycode key = e.key.keysym.sym;
    const bool closeKey = key == SDLK_ESCAPE || key == SDLK_AC_BACK || key == SDLK_SPACE ||
                          key == SDLK_RETURN || key == SDLK_KP_ENTER;
    // Back, Escape and the confirm keys close a full-screen ad that may be closed, as its button does.
    if (closeKey && engine.ads().showing() && engine.ads().closeFullScreen()) return false;
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
#ifdef __EMSCRIPTEN__
            // A page is left through the browser's own back and close; ending
            // the game here would leave a frozen picture behind.
            return false;
#else
            return true;
#endif
        case SDLK_SPACE:
        case SDLK_RETURN:
        case SDLK_KP_ENTER: {
            std::optional<Vec2> centre;
            for (Canvas* c : canvasesInDrawOrder(engine.world())) findPrimary(c->node(), centre);
            if (centre) pointer.tapAt(*centre);
            return false;
        }
        default:
            return false;
    }
}

}  // namespace bw
