// brickway_demo: the engine's demo scene (tests/data) run by the app, as any
// game is: a description of the game handed to `runApp`.
#include <fmt/format.h>

#include "platform/app/app.h"
#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/engine/game.h"
#include "support/demo_game/demo.h"

int main(int argc, char** argv) {
    bw::GameDef demo;
    demo.name = "brickway_demo";
    demo.assetDir = BRICKWAY_TEST_DATA;
    demo.install = [](bw::Engine& engine) { engine.types().add<bw::DemoProbe>(); };
    demo.reportFields = {"demo"};
    demo.report = [](bw::Engine& engine) -> std::vector<std::pair<std::string, std::string>> {
        auto* probe = engine.world().findObjectOfType<bw::DemoProbe>();
        return {{"demo", probe ? probe->report() : "null"}};
    };
    return bw::runApp(argc, argv, demo);
}
