// The screens' ways out of the game and the player's settings: share on the
// win screen; rate, more games and the sound settings on the start screen
// (on the play button, so they go when the run starts); the offline notice,
// and the node carrying the components behind them.
#include <string>

#include "tools/level_builder/json_format.h"
#include "tools/level_builder/scene.h"
#include "tools/level_builder/ui_rects.h"

namespace bw::levelgen {

namespace {

constexpr const char* kServices = "Services";

Json caption(const std::string& s, int size) {
    Json t = component("Text");
    t["text"] = s;
    t["fontSize"] = size;
    return t;
}

Json flat(Json tint, bool catches = true) {
    Json i = component("Image");
    i["color"] = std::move(tint);
    if (!catches) i["raycastTarget"] = false;
    return i;
}

NodeOut serviceButton(const std::string& name, Json rect, const std::string& operation,
                      const std::string& label, Json tint, int size = 48) {
    Json press = component("Button");
    press["target"] = kServices;
    press["operation"] = operation;
    NodeOut n(name);
    n.with(std::move(rect)).with(flat(std::move(tint))).with(press);
    n.child(NodeOut("Label").with(stretch()).with(caption(label, size)));
    return n;
}

NodeOut* childNamed(NodeOut& parent, const std::string& name) {
    for (NodeOut& c : parent.children)
        if (c.name == name) return &c;
    return nullptr;
}

NodeOut servicesNode() {
    NodeOut n("Services");
    Json social = component("SocialTools");
    social["screenshotName"] = "brickway";
    social["textDescription"] = "I just won a Brickway race. Can you beat it?";
    social["androidPackageName"] = "com.brickway.game";
    social["iosPackageName"] = "com.brickway.game";
    social["androidMoreGames"] = "https://brickway.example.com/games";
    social["iosMoreGames"] = "https://brickway.example.com/games";
    Json settings = component("SoundSettings");
    settings["panel"] = "SettingsPanel";
    settings["musicLabel"] = "SettingsPanel/Card/MusicButton/Label";
    settings["soundLabel"] = "SettingsPanel/Card/SoundButton/Label";
    Json offline = component("CheckInternetCon");
    offline["canvasCheckInternet"] = "OfflineNotice";
    n.with(social).with(settings).with(offline);
    return n;
}

NodeOut settingsPanel() {
    NodeOut p("SettingsPanel");
    p.active = false;
    // The backdrop takes every press, so nothing under the panel starts the run.
    p.with(stretch()).with(flat(colour(0, 0, 0, 0.55)));
    NodeOut card("Card");
    card.with(rect({0.5, 0.5, 0, 0, 760, 760})).with(flat(colour(0.16, 0.2, 0.3, 0.97)));
    card.child(NodeOut("Title").with(rect({0.5, 1, 0, -50, 700, 120})).with(caption("Settings", 72)));
    const Json on = colour(0.25, 0.55, 0.9);
    card.child(
        serviceButton("MusicButton", rect({0.5, 0.5, 0, 110, 560, 140}), "ToggleMusic", "Music: On", on, 56));
    card.child(
        serviceButton("SoundButton", rect({0.5, 0.5, 0, -60, 560, 140}), "ToggleSound", "Sound: On", on, 56));
    card.child(serviceButton("CloseButton", rect({0.5, 0, 0, 50, 400, 130}), "CloseSettings", "Done",
                             colour(0.2, 0.75, 0.35), 56));
    p.child(std::move(card));
    return p;
}

NodeOut offlineNotice() {
    NodeOut n("OfflineNotice");
    n.active = false;
    // Shown over the game without stopping it: it takes no presses.
    n.with(rect({0.5, 1, 0, -200, 900, 190})).with(flat(colour(0.75, 0.22, 0.2, 0.94), false));
    Json title = caption("You are offline", 58);
    title["raycastTarget"] = false;
    n.child(NodeOut("Title").with(rect({0.5, 1, 0, -20, 860, 80})).with(title));
    Json line = caption("Check your connection. The race goes on.", 38);
    line["color"] = colour(1, 0.92, 0.9);
    n.child(NodeOut("Message").with(rect({0.5, 0, 0, 22, 860, 70})).with(line));
    return n;
}

}  // namespace

void addServicesUi(NodeOut& canvas) {
    canvas.child(servicesNode());
    if (NodeOut* game = childNamed(canvas, "GamePanel"))
        if (NodeOut* start = childNamed(*game, "PlayButton")) {
            // A column on the right edge, clear of the runner and the hint.
            const Json tint = colour(0.12, 0.15, 0.24, 0.85);
            // A column at the top left, under the counter's row: the right side holds the shop.
            start->child(
                serviceButton("RateButton", rect({0, 1, 30, -370, 230, 120}), "RateThisGame", "Rate", tint));
            start->child(serviceButton("MoreGamesButton", rect({0, 1, 30, -510, 230, 120}), "MoreGames",
                                       "More", tint));
            start->child(serviceButton("SettingsButton", rect({0, 1, 30, -650, 230, 120}), "OpenSettings",
                                       "Sound", tint));
        }
    if (NodeOut* win = childNamed(canvas, "WinPanel"))
        // Top left, in the counter's row: the middle is the runner's and Continue is low down.
        win->child(serviceButton("ShareButton", rect({0, 1, 40, -48, 300, 112}), "ShareIt", "Share",
                                 colour(0.25, 0.55, 0.9), 56));
    canvas.child(settingsPanel());
    canvas.child(offlineNotice());
}

}  // namespace bw::levelgen
