// brickway: the game's own entry point. It hands the app a description of
// the game (levels/game.h); the app runs it headless or in a window.
#include "levels/game.h"
#include "platform/app/app.h"
#include "platform/engine/game.h"

int main(int argc, char** argv) {
    return bw::runApp(argc, argv, bw::brickwayGame());
}
