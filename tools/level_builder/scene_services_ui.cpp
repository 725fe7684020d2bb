// The screens' ways out of the game and the player's settings: share on the
// win screen; rate, more games (our promotions) and the sound settings in the
// start screen's row of buttons (on the play button, so they go when the run
// starts); the offline notice, and the node carrying the components behind them.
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

// A button that opens or closes `panel` by its own switch (at `self`), not a service.
NodeOut switchButton(const std::string& name, Json rect, const std::string& self, const std::string& panel,
                     const char* operation, const std::string& label, Json tint, int size) {
    NodeOut n = serviceButton(name, std::move(rect), "", label, std::move(tint), size);
    for (Json& c : n.components)
        if (c["type"] == "Button") {
            c["target"] = self;
            c["operation"] = operation;
        }
    Json sw = component("PanelSwitch");
    sw["panel"] = panel;
    n.with(sw);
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
    Json promo = component("Promotion");
    promo["promotionLink1"] = "https://brickway.example.com/promo/island-hop";
    promo["promotionLink2"] = "https://brickway.example.com/promo/brick-tower";
    promo["promotionLink3"] = "https://brickway.example.com/promo/sky-bridge";
    n.with(social).with(settings).with(offline).with(promo);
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

// "More": our other games, from the promotion links, and the page of them all.
NodeOut morePanel() {
    NodeOut p("MorePanel");
    p.active = false;
    p.with(stretch()).with(flat(colour(0, 0, 0, 0.55)));
    NodeOut card("Card");
    card.with(rect({0.5, 0.5, 0, 0, 800, 1000})).with(flat(colour(0.16, 0.2, 0.3, 0.97)));
    card.child(NodeOut("Title").with(rect({0.5, 1, 0, -40, 700, 110})).with(caption("More games", 68)));
    const Json promoTint = colour(0.95, 0.55, 0.2);
    const char* games[] = {"Island Hop", "Brick Tower", "Sky Bridge"};
    for (int i = 0; i < 3; ++i)
        card.child(serviceButton("Promo" + std::to_string(i + 1),
                                 rect({0.5, 1, 0, -180.0 - i * 152, 600, kLeastTap}),
                                 "OpenPromo" + std::to_string(i + 1), games[i], promoTint, 52));
    card.child(serviceButton("AllGamesButton", rect({0.5, 1, 0, -640, 600, kLeastTap}), "MoreGames",
                             "All our games", colour(0.25, 0.55, 0.9), 46));
    card.child(switchButton("CloseButton", rect({0.5, 0, 0, 40, 400, kLeastTap}),
                            "MorePanel/Card/CloseButton", "MorePanel", "Hide", "Done",
                            colour(0.2, 0.75, 0.35), 52));
    p.child(std::move(card));
    return p;
}

NodeOut offlineNotice() {
    NodeOut n("OfflineNotice");
    n.active = false;
    // Shown over the game without stopping it: it takes no presses, and its
    // strip across the top is its own (the screens move down below it).
    n.with(rect({0.5, 1, 0, -16, 920, 170}))
        .with(flat(colour(0.75, 0.22, 0.2, 0.94), false))
        .with(component("ReservedSpace"));
    Json title = caption("You are offline", 54);
    title["raycastTarget"] = false;
    n.child(NodeOut("Title").with(rect({0.5, 1, 0, -14, 880, 76})).with(title));
    Json line = caption("Check your connection. The race goes on.", 32);
    line["color"] = colour(1, 0.92, 0.9);
    n.child(NodeOut("Message").with(rect({0.5, 0, 0, 18, 880, 60})).with(line));
    return n;
}

}  // namespace

void addServicesUi(NodeOut& canvas) {
    canvas.child(servicesNode());
    if (NodeOut* game = childNamed(canvas, "GamePanel"))
        if (NodeOut* start = childNamed(*game, "PlayButton")) {
            // The row's first three slots, before the shop.
            const Json tint = colour(0.12, 0.15, 0.24, 0.85);
            start->child(
                serviceButton("RateButton", rect(startRowSlot(0)), "RateThisGame", "Rate", tint, 44));
            start->child(switchButton("MoreGamesButton", rect(startRowSlot(1)),
                                      "GamePanel/PlayButton/MoreGamesButton", "MorePanel", "Show", "More",
                                      tint, 44));
            start->child(
                serviceButton("SettingsButton", rect(startRowSlot(2)), "OpenSettings", "Sound", tint, 44));
        }
    if (NodeOut* win = childNamed(canvas, "WinPanel"))
        // Top left, in the counter's row: the middle is the runner's and Continue is low down.
        win->child(serviceButton("ShareButton", rect({0, 1, 30, -24, 260, kLeastTap}), "ShareIt", "Share",
                                 colour(0.25, 0.55, 0.9), 52));
    canvas.child(morePanel());
    canvas.child(settingsPanel());
    canvas.child(offlineNotice());
}

}  // namespace bw::levelgen
