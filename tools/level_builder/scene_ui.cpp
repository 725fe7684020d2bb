// The level's screens on a 1080 × 1920 reference canvas, scaled to the
// window. The canvas lays them out in what the phone and the ads leave of
// the screen (its safe area less the banner, and less the offline notice
// while it shows), so everything here is placed from the top or the bottom
// of that area and must fit the smallest: some 960 × 1350 reference pixels
// (a tablet with the banner and the notice up). Everything keeps a margin
// from the area's edges.
//
// - Always shown: the coin counter, top right, where the reward coins land.
// - In play (GamePanel): the level label and the progress bar under the
//   counter, and before the race the play area with its hint over a row of
//   buttons (rate, more games, sound, shop), which all go once the race starts.
// - Shop (ShopPanel): a sheet over the lower third, so the runner stays in
//   view above it and shows a new character the moment it is picked.
// - Win and lose: the title, what the race gave, and one button low down,
//   with the middle of the screen (the runner on its step) left clear.
#include <cctype>
#include <stdexcept>
#include <string>

#include "levels/game_assets.h"
#include "levels/progress_keys.h"
#include "tools/level_builder/json_format.h"
#include "tools/level_builder/scene.h"
#include "tools/level_builder/ui_rects.h"

namespace bw::levelgen {

namespace {

// The screens are one template every level copies, so the node paths below
// are relative to its root: "" is the canvas itself.
constexpr const char* kCanvas = "";
// The win screen's button, whose operation the last level of the cycle sets.
constexpr const char* kContinueButton = "WinPanel/ContinueButton";

// The palette: a deep blue for panels, a warm yellow for what is earned,
// green for going on, orange and violet for the shop's offers.
Json panelBlue(double a = 0.82) {
    return colour(0.09, 0.11, 0.26, a);
}
Json goldText() {
    return colour(1, 0.84, 0.25);
}
Json goGreen() {
    return colour(0.27, 0.78, 0.33);
}
Json shopOrange() {
    return colour(1, 0.56, 0.16);
}
Json videoViolet() {
    return colour(0.56, 0.36, 0.9);
}
Json closeRed() {
    return colour(0.9, 0.3, 0.3);
}

// The node's component of `type` (which the node must have).
Json& componentOf(NodeOut& n, const char* type) {
    for (Json& c : n.components)
        if (c["type"] == type) return c;
    throw std::logic_error(std::string("no ") + type + " on " + n.name);
}

Json text(const std::string& s, int size, Json tint = colour(1, 1, 1), const char* align = nullptr) {
    Json t = component("Text");
    t["text"] = s;
    t["color"] = std::move(tint);
    t["fontSize"] = size;
    if (align) t["alignment"] = align;
    return t;
}

Json image(Json tint, bool catches = true) {
    Json i = component("Image");
    i["color"] = std::move(tint);
    if (!catches) i["raycastTarget"] = false;
    return i;
}

Json sprite(const std::string& texture, Json tint = colour(1, 1, 1)) {
    Json i = image(std::move(tint), false);
    i["sprite"] = texture;
    return i;
}

NodeOut label(const std::string& name, const Box& b, const std::string& s, int size,
              Json tint = colour(1, 1, 1), const char* align = nullptr) {
    return NodeOut(name).with(rect(b)).with(text(s, size, std::move(tint), align));
}

// A button calling `operation` on the first component of `target` that has it.
NodeOut button(const std::string& name, const Box& b, const std::string& target, const std::string& operation,
               Json tint) {
    Json press = component("Button");
    press["target"] = target;
    press["operation"] = operation;
    NodeOut n(name);
    n.with(rect(b)).with(image(std::move(tint))).with(press).with(component("PressFeedback"));
    return n;
}

NodeOut captioned(const std::string& name, const Box& b, const std::string& operation,
                  const std::string& caption, Json tint, int size = 64) {
    NodeOut n = button(name, b, kCanvas, operation, std::move(tint));
    n.child(NodeOut("Label").with(stretch()).with(text(caption, size)));
    return n;
}

// Opens or closes `panel`; the button, at path `self`, carries the switch.
NodeOut panelButton(const std::string& name, const Box& b, const std::string& self, const std::string& panel,
                    const char* operation, Json tint) {
    NodeOut n = button(name, b, self, operation, std::move(tint));
    Json sw = component("PanelSwitch");
    sw["panel"] = panel;
    n.with(sw);
    return n;
}

}  // namespace

Box startRowSlot(int i) {
    // Four buttons across the smallest area's width, centred.
    constexpr double kWidth = 210, kPitch = 232;
    return {0.5, 0, (i - 1.5) * kPitch, 40, kWidth, 130};
}

namespace {

NodeOut coinBar() {
    // Wide enough for any 32-bit balance at this size, icon included.
    NodeOut bar("CoinBar");
    bar.with(rect({1, 1, -30, -24, 480, 104})).with(image(panelBlue(0.7), false));
    bar.child(NodeOut("CoinIcon").with(rect({0, 0.5, 10, 0, 88, 88})).with(sprite(assets::kCoinTexture)));
    // The balance the screens write lands in CoinValue, out of sight; the
    // label shown counts to it (the burst's coins arrive, the number rises).
    NodeOut value =
        label("CoinValue", {1, 0.5, -24, 0, 350, 104}, "0", 50, colour(1, 1, 1, 0), "MiddleRight");
    value.active = false;
    bar.child(value);
    Json count = component("CountUp");
    count["source"] = "CoinBar/CoinValue";
    bar.child(
        label("CoinText", {1, 0.5, -24, 0, 350, 104}, "0", 50, colour(1, 1, 1), "MiddleRight").with(count));
    return bar;
}

NodeOut progressBar() {
    NodeOut bar("ProgressBar");
    bar.with(rect({0.5, 1, 0, -252, 620, 40})).with(image(panelBlue(0.7), false)).with(component("Slider"));
    Json fill = image(goldText(), false);
    fill["fillMethod"] = "Horizontal";
    fill["fillAmount"] = 0;
    NodeOut f("Fill");
    Json inset = stretch();
    inset["sizeDelta"] = vec2(-12, -12);
    f.with(inset).with(fill);
    bar.child(f);
    Json track = component("SliderScript");
    track["filler"] = "GamePanel/ProgressBar/Fill";
    track["mainSlider"] = "GamePanel/ProgressBar";  // "Player": the level sets it
    bar.with(track);
    return bar;
}

// A tag over the player's runner in the race: its own stack hides it from
// the camera once tall, and four runners look alike from behind.
NodeOut playerMarker() {
    NodeOut m("PlayerMarker");
    Json follow = component("PlayerMarker");  // "Player" and "stack": the level sets them
    follow["tag"] = "GamePanel/PlayerMarker/Tag";
    m.with(stretch()).with(follow);
    NodeOut tag("Tag");
    tag.active = false;
    Json r = rect({0, 0, 0, 0, 130, 64});
    r["pivot"] = vec2(0.5, 0);
    tag.with(r).with(image(colour(0.2, 0.55, 1), false));
    tag.child(NodeOut("Label").with(stretch()).with(text("YOU", 40)));
    m.child(tag);
    return m;
}

// The play area's height: the lower part of the screen, where a thumb rests.
constexpr double kPlayAreaHeight = 880;

// The first level's teacher: a hand that sweeps across the lower screen,
// under "Drag to steer", until the player has steered.
NodeOut dragHint() {
    NodeOut n("DragHint");
    n.with(stretch());
    Json hint = component("DragHint");
    hint["hand"] = "GamePanel/DragHint/Hand";
    hint["tip"] = "GamePanel/DragHint/Tip";
    hint["levels"] = 1;
    hint["swing"] = 240;
    n.with(hint);
    // Low, under the runner, small enough to leave the runner in view.
    NodeOut hand("Hand");
    hand.active = false;
    hand.with(rect({0.5, 0, 0, 10, 180, 210}));
    // A fingertip over a palm, white on a dark ring so it reads on any ground.
    hand.child(NodeOut("Ring").with(rect({0.5, 1, 0, -6, 84, 84})).with(image(colour(0, 0, 0, 0.25), false)));
    hand.child(
        NodeOut("Finger").with(rect({0.5, 1, 0, -20, 46, 106})).with(image(colour(1, 1, 1, 0.95), false)));
    hand.child(
        NodeOut("Palm").with(rect({0.5, 0, 3, 20, 106, 92})).with(image(colour(1, 1, 1, 0.95), false)));
    n.child(hand);
    // The words stay put under the bar, clear of the runner and its tag.
    NodeOut tip = label("Tip", {0.5, 1, 0, -316, 700, 80}, "Drag to steer", 60);
    tip.active = false;
    n.child(tip);
    return n;
}

NodeOut gamePanel() {
    NodeOut game("GamePanel");
    game.with(stretch());
    game.child(playerMarker());
    game.child(dragHint());
    game.child(label("LevelText", {0.5, 1, 0, -146, 600, 90}, "Level", 64));
    game.child(progressBar());
    // The play area is the lower part of the screen: a tap (a press that
    // lifts) anywhere a thumb rests starts the run, and the area, its hint
    // and the shop button go. The runner then runs by itself; a drag steers.
    Json play = component("Button");
    play["target"] = kCanvas;
    play["operation"] = "playButton";
    play["hideOnClick"] = true;
    // Its height leaves the level label and the bar above it on the shortest area.
    NodeOut area("PlayButton");
    area.with(band(0, kPlayAreaHeight)).with(play);
    area.child(label("Hint", {0.5, 0, 0, 270, 900, 100}, "Tap to start", 76));
    area.child(label("SubHint", {0.5, 0, 0, 196, 900, 64}, "then drag to steer", 48, colour(1, 1, 1, 0.9)));
    // The row of start-screen buttons, the shop last (under the right thumb);
    // the services add theirs in the slots before it.
    NodeOut shop = panelButton("ShopButton", startRowSlot(3), "GamePanel/PlayButton/ShopButton", "ShopPanel",
                               "Show", shopOrange());
    shop.child(NodeOut("Icon").with(rect({0, 0.5, 12, 0, 76, 76})).with(sprite(assets::numbered("icon", 0))));
    shop.child(label("Label", {1, 0.5, -10, 0, 112, 60}, "Shop", 40));
    area.child(shop);
    game.child(area);
    return game;
}

NodeOut slotNode(int i) {
    // A slot's name is its unlock key; its children are the unlocked face,
    // the selection marker, the icon and the locked look (the character's
    // silhouette, so the shop shows who there is to win).
    constexpr int kColumns = 6;
    constexpr double kSize = 132, kGap = 17;
    const double x = (i % kColumns - (kColumns - 1) / 2.0) * (kSize + kGap);
    const double y = i / kColumns == 0 ? 76 : -76;
    const std::string path = "ShopPanel/Sheet/Slots/" + assets::numbered("char", i);
    NodeOut slot = button(assets::numbered("char", i), {0.5, 0.5, x, y, kSize, kSize}, path, "SelectButton",
                          colour(0.22, 0.25, 0.45));
    Json shop = component("shopScript");
    // The character a new player wears is theirs from the start.
    if (i == keys::kCharNoFallback) shop["unlockedAtFirst"] = true;
    slot.with(shop).with(component("UnlockReveal"));
    NodeOut face("Face");
    face.active = false;
    face.with(stretch()).with(image(colour(0.98, 0.93, 0.8), false));
    NodeOut marker("Selected");
    marker.active = false;
    marker.with(rect({0.5, 0, 0, 8, 96, 14})).with(image(goldText(), false));
    NodeOut icon("Icon");
    icon.active = false;
    icon.with(rect({0.5, 0.5, 0, 6, 112, 112})).with(sprite(assets::numbered("icon", i)));
    NodeOut lock("Locked");
    lock.with(rect({0.5, 0.5, 0, 6, 112, 112}))
        .with(sprite(assets::numbered("icon", i), colour(0.04, 0.05, 0.14, 0.8)));
    lock.child(label("Mark", {0.5, 0.5, 0, -4, 112, 112}, "?", 64, colour(1, 1, 1, 0.85)));
    slot.child(face).child(marker).child(icon).child(lock);
    return slot;
}

NodeOut shopPanel() {
    NodeOut p("ShopPanel");
    p.active = false;
    // The whole screen catches presses while the shop is open, so a tap
    // beside the sheet cannot start the race behind it.
    p.with(stretch()).with(image(colour(0, 0, 0, 0.2)));
    NodeOut sheet("Sheet");
    // Opaque: the start screen's hint must not show through it.
    sheet.with(rect({0.5, 0, 0, 20, 920, 700})).with(image(panelBlue(1)));
    // The header row is as tall as the close button, which a thumb must hit.
    sheet.child(label("Title", {0, 1, 30, -43, 400, 84}, "Characters", 52, colour(1, 1, 1), "MiddleLeft"));
    sheet.child(NodeOut("CoinIcon").with(rect({1, 1, -174, -49, 72, 72})).with(sprite(assets::kCoinTexture)));
    sheet.child(label("CoinShopText", {1, 1, -254, -43, 270, 84}, "0", 52, goldText(), "MiddleRight"));
    NodeOut close = panelButton("CloseButton", {1, 1, -18, -18, kLeastTap, kLeastTap},
                                "ShopPanel/Sheet/CloseButton", "ShopPanel", "Hide", closeRed());
    close.child(NodeOut("Label").with(stretch()).with(text("X", 52)));
    sheet.child(close);
    NodeOut slots("Slots");
    slots.with(rect({0.5, 1, 0, -170, 880, 300}));
    for (int i = 0; i < assets::kCharacterCount; ++i) slots.child(slotNode(i));
    sheet.child(slots);
    // The offers: a random character for coins, coins for a video. The free
    // pick is a reward, offered on the win screen (winPanel).
    sheet.child(
        captioned("UnlockButton", {0, 0, 30, 36, 420, kLeastTap}, "UnlockRandom", "Unlock 150", goGreen(), 50)
            .with(component("BuyReadiness")));
    NodeOut video =
        captioned("VideoButton", {1, 0, -30, 36, 380, kLeastTap}, "VideoUnlock", "", videoViolet());
    video.children.clear();
    video.child(label("RewardCoins", {0.5, 1, 0, -8, 360, 64}, "", 46));
    video.child(label("Caption", {0.5, 0, 0, 10, 360, 44}, "watch a video", 32, colour(1, 1, 1, 0.85)));
    sheet.child(video);
    p.child(sheet);
    return p;
}

NodeOut winPanel() {
    NodeOut p("WinPanel");
    p.active = false;
    p.with(stretch());
    NodeOut top("Banner");
    top.with(rect({0.5, 1, 0, -176, 920, 400})).with(image(panelBlue(0.55), false));
    top.child(label("Title", {0.5, 1, 0, -22, 880, 120}, "Level complete!", 80, goldText()));
    top.child(label("StepText", {0.5, 1, 0, -150, 880, 80}, "", 54));
    NodeOut earned("Earned");
    earned.with(rect({0.5, 0, 0, 34, 440, 110})).with(image(panelBlue(0.8), false));
    earned.child(NodeOut("CoinIcon").with(rect({0, 0.5, 24, 0, 84, 84})).with(sprite(assets::kCoinTexture)));
    earned.child(label("WinCoinsText", {1, 0.5, -28, 0, 300, 104}, "+0", 64, goldText(), "MiddleRight"));
    top.child(earned);
    p.child(top);
    p.child(captioned("ContinueButton", {0.5, 0, 0, 40, 620, 160}, "NextLevel", "Continue", goGreen()));
    // A free pick every few levels (RewardOffer shows it), above Continue.
    NodeOut gift = captioned("RewardButton", {0.5, 0, 0, 236, 620, 150}, "FreeCharacter", "", shopOrange());
    gift.active = false;
    gift.children.clear();
    gift.child(label("Label", {0.5, 1, 0, -12, 600, 76}, "Free character!", 56));
    gift.child(
        label("Caption", {0.5, 0, 0, 12, 600, 48}, "a lucky pick from the shop", 34, colour(1, 1, 1, 0.9)));
    componentOf(gift, "Button")["hideOnClick"] = true;  // one pick a win
    Json offer = component("RewardOffer");
    offer["offer"] = "WinPanel/RewardButton";
    offer["everyLevels"] = 3;
    p.with(offer);
    p.child(gift);
    return p;
}

NodeOut losePanel() {
    NodeOut p("LoosePanel");
    p.active = false;
    p.with(stretch()).with(image(colour(0.05, 0.02, 0.1, 0.3)));
    NodeOut top("Banner");
    // Below the level label and the bar, which stay up when the race is lost at the line.
    top.with(rect({0.5, 1, 0, -316, 920, 300})).with(image(panelBlue(0.6), false));
    // Which of the two titles shows says how the race was lost: the runner
    // fell (FailMethod switches to it) or another runner won the line (the
    // panel as it is laid out here).
    NodeOut fell = label("FellText", {0.5, 1, 0, -30, 880, 130}, "You fell!", 90, colour(1, 0.45, 0.4));
    fell.active = false;
    top.child(fell);
    top.child(
        label("BeatenText", {0.5, 1, 0, -30, 880, 130}, "Beaten to the line!", 72, colour(1, 0.45, 0.4)));
    top.child(label("Advice", {0.5, 0, 0, 24, 880, 110}, "Carry bricks to bridge the gaps", 40));
    p.child(top);
    p.child(captioned("RetryButton", {0.5, 0, 0, 40, 620, 160}, "RetryMethod", "Try again", shopOrange()));
    Json advice = component("LoseAdvice");  // "Player": the level sets it
    advice["advice"] = "LoosePanel/Banner/Advice";
    p.with(advice);
    return p;
}

NodeOut coinBurst() {
    NodeOut n("CoinBurst");
    Json ps = component("ParticleSystem");
    ps["duration"] = 1;
    ps["looping"] = false;
    ps["playOnAwake"] = false;
    ps["startLifetime"] = 4;
    // The coins have no motion of their own: the flight moves them, and a
    // speed here would carry them past the counter before its arrival test.
    // The wide emission shape gives the burst its spread instead.
    ps["startSpeed"] = 0;
    ps["startSize"] = 64;
    ps["startColor"] = colour(1, 1, 1);  // the coin material's sprite shows as drawn
    ps["maxParticles"] = 64;
    ps["rateOverTime"] = 0;
    ps["shapeRadius"] = 190;
    ps["simulationSpace"] = "world";
    ps["bursts"] = Json::array({Json{{"time", 0}, {"count", 0}}});
    ps["material"] = assets::kCoinMaterial;
    n.with(ps);
    Json control = component("ParticleControlScript");
    control["releaseCoinsSound"] = "CoinBurst/Release";
    control["coinSound"] = "CoinBurst/Arrive";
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

// The screens' own sound sources (effects: the sound setting mutes them).
NodeOut sounds() {
    NodeOut n("Sounds");
    for (const char* clip : {"click", "fanfare", "sting", "reveal"}) {
        Json src = component("AudioSource");
        src["clip"] = clip;
        src["outputAudioMixerGroup"] = "Master";
        std::string name = clip;
        name[0] = char(std::toupper(name[0]));
        n.child(NodeOut(name).with(src));
    }
    return n;
}

Json screenSounds() {
    Json s = component("ScreenSounds");
    s["click"] = "Sounds/Click";
    s["fanfare"] = "Sounds/Fanfare";
    s["sting"] = "Sounds/Sting";
    s["reveal"] = "Sounds/Reveal";
    s["winPanel"] = "WinPanel";
    s["losePanel"] = "LoosePanel";
    return s;
}

}  // namespace

Json levelUiTemplate() {
    NodeOut c = canvasRoot();
    // The screens keep clear of the notch, the system bars and the banner.
    componentOf(c, "Canvas")["safeArea"] = true;
    Json screens = component("canvasManager");
    screens["winPanel"] = "WinPanel";
    screens["LoosePanel"] = "LoosePanel";
    screens["gamepanel"] = "GamePanel";
    screens["coinReachPos"] = "CoinBar/CoinIcon";
    screens["pS"] = "CoinBurst";
    screens["RewardCoins"] = "ShopPanel/Sheet/VideoButton/RewardCoins";
    screens["levelText"] = "GamePanel/LevelText";
    screens["coinText"] = "CoinBar/CoinValue";
    screens["CoinShopText"] = "ShopPanel/Sheet/CoinShopText";
    screens["shopParent"] = "ShopPanel/Sheet/Slots";
    Json icons = Json::array();
    for (int i = 0; i < assets::kCharacterCount; ++i) icons.push_back(assets::numbered("icon", i));
    screens["charIcons"] = icons;
    screens["winStepText"] = "WinPanel/Banner/StepText";
    screens["winCoinsText"] = "WinPanel/Banner/Earned/WinCoinsText";
    screens["fellText"] = "LoosePanel/Banner/FellText";
    screens["beatenText"] = "LoosePanel/Banner/BeatenText";
    c.with(screens);

    c.with(screenSounds());
    c.child(gamePanel());
    // The burst under the counter and the win screen: its coins fly into the
    // counter and pass under "+N", which stays readable throughout.
    c.child(coinBurst());
    c.child(coinBar());
    c.child(winPanel());
    c.child(losePanel());
    c.child(shopPanel());
    c.child(sounds());
    addServicesUi(c);
    return Json{{"nodes", Json::array({c.toJson()})}};
}

NodeOut canvasNode(const LevelDesc& d) {
    NodeOut c("Canvas");
    c.copyOf(kLevelUiTemplate);
    Json screens = component("canvasManager");
    screens["RewardCoinAmount"] = d.tuning.rewardCoins;
    screens["coinsNo"] = d.tuning.coinsNo;
    c.set("", screens);
    // What the screens show of the race: its own runner, which is the level's.
    Json track = component("SliderScript");
    track["Player"] = "Player";
    c.set("GamePanel/ProgressBar", track);
    Json follow = component("PlayerMarker");
    follow["Player"] = "Player";
    follow["stack"] = "Player/Stack";
    c.set("GamePanel/PlayerMarker", follow);
    Json advice = component("LoseAdvice");
    advice["Player"] = "Player";
    c.set("LoosePanel", advice);
    if (d.lastInCycle) {
        Json loop = component("Button");
        loop["operation"] = "loopmethod";
        c.set(kContinueButton, loop);
    }
    return c;
}

}  // namespace bw::levelgen
