/*
 * Picks one theme's props and sky colour once at start, using theme 0 when there is no level
 * manager.
 */
#include "levels/theme_place.h"

#include "levels/game_manager.h"
#include "platform/core/node.h"
#include "platform/render/camera.h"

namespace bw {

void ThemePlace::describe(TypeBuilder<ThemePlace>& b) {
    b.name("ThemePlace").field("skies", &ThemePlace::skies).field("sky", &ThemePlace::sky);
}

void ThemePlace::start() {
    GameManager* gm = GameManager::Instance.get();
    show(gm ? gm->matNo : 0);
}

void ThemePlace::show(int theme) {
    if (theme < 0 || theme >= node().childCount()) theme = 0;
    for (int i = 0; i < node().childCount(); ++i) node().child(i)->setActive(i == theme);
    // `skies` may be shorter than the row of children; the camera then keeps the colour it had.
    if (sky && size_t(theme) < skies.size()) sky->backgroundColor = skies[size_t(theme)];
}

}  // namespace bw
