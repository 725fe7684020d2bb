// The level's screens on a 1080 × 1920 reference canvas: the in-play screen
// with the level label and the play button, the coin counter (always shown,
// so the reward coins have somewhere to land), the win and lose screens, the
// shop's slots and the coin burst.
#include "levels/game_assets.h"
#include "tools/level_builder/json_format.h"
#include "tools/level_builder/scene.h"

namespace bw::levelgen {

namespace {

struct Box {
    double anchorX, anchorY;  // anchor and pivot, fractions of the parent
    double x, y;              // offset from the anchor, reference pixels
    double w, h;              // size, reference pixels
};

Json rect(const Box& b) {
    Json r = component("RectTransform");
    r["anchorMin"] = vec2(b.anchorX, b.anchorY);
    r["anchorMax"] = vec2(b.anchorX, b.anchorY);
    r["pivot"] = vec2(b.anchorX, b.anchorY);
    r["anchoredPosition"] = vec2(b.x, b.y);
    r["sizeDelta"] = vec2(b.w, b.h);
    return r;
}

Json stretch() {
    Json r = component("RectTransform");
    r["anchorMin"] = vec2(0, 0);
    r["anchorMax"] = vec2(1, 1);
    r["sizeDelta"] = vec2(0, 0);
    return r;
}

Json text(const std::string& s, int size, Json tint = colour(1, 1, 1)) {
    Json t = component("Text");
    t["text"] = s;
    t["color"] = std::move(tint);
    t["fontSize"] = size;
    return t;
}

Json image(Json tint, bool catches = true) {
    Json i = component("Image");
    i["color"] = std::move(tint);
    if (!catches) i["raycastTarget"] = false;
    return i;
}

NodeOut label(const std::string& name, const Box& b, const std::string& s, int size) {
    return NodeOut(name).with(rect(b)).with(text(s, size));
}

NodeOut button(const std::string& name, const Box& b, const std::string& operation,
               const std::string& caption, Json tint) {
    Json press = component("Button");
    press["target"] = "Canvas";
    press["operation"] = operation;
    NodeOut n(name);
    n.with(rect(b)).with(image(std::move(tint))).with(press);
    n.child(NodeOut("Label").with(stretch()).with(text(caption, 64)));
    return n;
}

NodeOut resultPanel(const std::string& name, const std::string& title, NodeOut action) {
    NodeOut p(name);
    p.active = false;
    p.with(stretch()).with(image(colour(0, 0, 0, 0.45)));
    p.child(label("Title", {0.5, 0.62, 0, 0, 900, 200}, title, 96));
    p.child(std::move(action));
    return p;
}

NodeOut shopPanel() {
    NodeOut p("ShopPanel");
    p.active = false;
    p.with(stretch()).with(image(colour(0.1, 0.12, 0.2, 0.92)));
    p.child(label("CoinShopText", {0.5, 1, 0, -80, 400, 100}, "0", 64));
    p.child(label("RewardCoins", {0.5, 0, 0, 380, 400, 90}, "", 56));
    NodeOut slots("Slots");
    slots.with(rect({0.5, 0.5, 0, 0, 960, 480}));
    // A slot's name is its unlock key; its children are the unlocked face,
    // the selection marker and the icon.
    for (int i = 0; i < assets::kCharacterCount; ++i) {
        const double x = (i % 4 - 1.5) * 230, y = (i < 4 ? 1 : -1) * 120;
        NodeOut slot(assets::numbered("char", i));
        slot.with(rect({0.5, 0.5, x, y, 200, 200}));
        slot.child(NodeOut("Face").with(stretch()).with(image(colour(0.95, 0.95, 1))));
        slot.child(
            NodeOut("Selected").with(rect({0.5, 0, 0, -20, 200, 16})).with(image(colour(1, 0.85, 0.2))));
        slot.child(
            NodeOut("Icon").with(rect({0.5, 0.5, 0, 0, 150, 150})).with(image(colour(1, 1, 1), false)));
        slots.child(slot);
    }
    p.child(slots);
    return p;
}

NodeOut coinBurst() {
    NodeOut n("CoinBurst");
    Json ps = component("ParticleSystem");
    ps["duration"] = 1;
    ps["looping"] = false;
    ps["playOnAwake"] = false;
    ps["startLifetime"] = 4;
    ps["startSpeed"] = 420;  // canvas pixels per second
    ps["startSize"] = 56;
    ps["startColor"] = colour(1, 1, 1);  // the coin material's sprite shows as drawn
    ps["maxParticles"] = 64;
    ps["rateOverTime"] = 0;
    ps["shapeRadius"] = 30;
    ps["simulationSpace"] = "world";
    ps["bursts"] = Json::array({Json{{"time", 0}, {"count", 0}}});
    ps["material"] = assets::kCoinMaterial;
    n.with(ps);
    Json control = component("ParticleControlScript");
    control["releaseCoinsSound"] = "Canvas/CoinBurst/Release";
    control["coinSound"] = "Canvas/CoinBurst/Arrive";
    control["pTime"] = 0.6;
    n.with(control);
    Json release = component("AudioSource");
    release["clip"] = "coinRelease";
    release["outputAudioMixerGroup"] = "Master";
    Json arrive = component("AudioSource");
    arrive["clip"] = "coinArrive";
    arrive["outputAudioMixerGroup"] = "Master";
    n.child(NodeOut("Release").with(release));
    n.child(NodeOut("Arrive").with(arrive));
    return n;
}

}  // namespace

NodeOut canvasNode(const LevelDesc& d) {
    NodeOut c("Canvas");
    Json canvas = component("Canvas");
    canvas["referenceResolution"] = vec2(1080, 1920);
    canvas["matchWidthOrHeight"] = 0.5;
    c.with(canvas);
    Json screens = component("canvasManager");
    screens["winPanel"] = "Canvas/WinPanel";
    screens["LoosePanel"] = "Canvas/LoosePanel";
    screens["gamepanel"] = "Canvas/GamePanel";
    screens["coinReachPos"] = "Canvas/CoinBar/CoinIcon";
    screens["pS"] = "Canvas/CoinBurst";
    screens["RewardCoins"] = "Canvas/ShopPanel/RewardCoins";
    screens["levelText"] = "Canvas/GamePanel/LevelText";
    screens["coinText"] = "Canvas/CoinBar/CoinText";
    screens["CoinShopText"] = "Canvas/ShopPanel/CoinShopText";
    screens["RewardCoinAmount"] = d.tuning.rewardCoins;
    screens["coinsNo"] = d.tuning.coinsNo;
    screens["shopParent"] = "Canvas/ShopPanel/Slots";
    Json icons = Json::array();
    for (int i = 0; i < assets::kCharacterCount; ++i) icons.push_back(assets::numbered("icon", i));
    screens["charIcons"] = icons;
    c.with(screens);

    NodeOut game("GamePanel");
    game.with(stretch());
    game.child(label("LevelText", {0.5, 1, 0, -70, 700, 110}, "Level", 72));
    // The play button is the lower part of the screen with a hint on it: a
    // tap anywhere a thumb rests starts the run, and button and hint go. The
    // hint sits low, below where the camera keeps the player's runner.
    Json play = component("Button");
    play["target"] = "Canvas";
    play["operation"] = "playButton";
    play["hideOnClick"] = true;
    NodeOut playButton("PlayButton");
    playButton.with(rect({0.5, 0, 0, 0, 1080, 1100})).with(play);
    playButton.child(label("Hint", {0.5, 0, 0, 200, 800, 120}, "Hold and drag to run", 60));
    game.child(playButton);
    c.child(game);

    NodeOut coins("CoinBar");
    coins.with(rect({1, 1, -40, -60, 320, 100}));
    Json coinIcon = image(colour(1, 1, 1), false);
    coinIcon["sprite"] = assets::kCoinTexture;
    coins.child(NodeOut("CoinIcon").with(rect({0, 0.5, 0, 0, 90, 90})).with(coinIcon));
    coins.child(label("CoinText", {1, 0.5, 0, 0, 220, 100}, "0", 64));
    c.child(coins);

    const char* next = d.lastInCycle ? "loopmethod" : "NextLevel";
    c.child(resultPanel(
        "WinPanel", "Level complete!",
        button("ContinueButton", {0.5, 0.3, 0, 0, 640, 170}, next, "Continue", colour(0.2, 0.75, 0.35))));
    c.child(resultPanel("LoosePanel", "Out of the race",
                        button("RetryButton", {0.5, 0.3, 0, 0, 640, 170}, "RetryMethod", "Try again",
                               colour(0.9, 0.35, 0.3))));
    c.child(shopPanel());
    c.child(coinBurst());
    addServicesUi(c);
    return c;
}

}  // namespace bw::levelgen
