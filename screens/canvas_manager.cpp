#include "screens/canvas_manager.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "levels/game_manager.h"
#include "levels/progress_keys.h"
#include "platform/core/node.h"
#include "platform/core/parse.h"
#include "platform/core/settings_store.h"
#include "platform/core/texture.h"
#include "platform/engine/engine.h"
#include "platform/render/particle_system.h"
#include "platform/scene/scene_loader.h"
#include "platform/services/device.h"
#include "platform/services/events.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "runners/player_script.h"
#include "screens/particle_control_script.h"
#include "screens/shop_script.h"
#include "services/audio_manager.h"
#include "services/implementation.h"

namespace bw {

SingleInstance<canvasManager> canvasManager::Instance;

void canvasManager::describe(TypeBuilder<canvasManager>& b) {
    b.name("canvasManager")
        .field("winPanel", &canvasManager::winPanel)
        .field("LoosePanel", &canvasManager::LoosePanel)
        .field("gamepanel", &canvasManager::gamepanel)
        .field("coinReachPos", &canvasManager::coinReachPos)
        .field("pS", &canvasManager::pS)
        .field("RewardCoins", &canvasManager::RewardCoins)
        .field("levelText", &canvasManager::levelText)
        .field("coinText", &canvasManager::coinText)
        .field("CoinShopText", &canvasManager::CoinShopText)
        .field("RewardCoinAmount", &canvasManager::RewardCoinAmount)
        .range(0, 1e6)
        .field("coinsNo", &canvasManager::coinsNo)
        .range(0, kMaxParticleCount)
        .field("shopParent", &canvasManager::shopParent)
        .field("charIcons", &canvasManager::charIcons)
        .field("winStepText", &canvasManager::winStepText)
        .field("winCoinsText", &canvasManager::winCoinsText)
        .field("fellText", &canvasManager::fellText)
        .field("beatenText", &canvasManager::beatenText)
        .operation("CoinUpdate", &canvasManager::CoinUpdate)
        .operation("playButton", &canvasManager::playButton)
        .operation("FailMethod", &canvasManager::FailMethod)
        .operation("WinMethod", &canvasManager::WinMethod)
        .operation("NextLevel", &canvasManager::NextLevel)
        .operation("loopmethod", &canvasManager::loopmethod)
        .operation("RetryMethod", &canvasManager::RetryMethod)
        .operation("UnlockRandom", &canvasManager::UnlockRandom)
        .operation("RewardButton", &canvasManager::RewardButton)
        .operation("FreeCharacter", &canvasManager::FreeCharacter)
        .operation("VideoUnlock", &canvasManager::VideoUnlock);
}

void canvasManager::awake() {
    if (!Instance) Instance = this;
    if (RewardCoins) RewardCoins->text = "+ " + std::to_string(RewardCoinAmount);
}

void canvasManager::start() {
    sceneIndex = engine().scenes().activeIndex();
    if (AudioManager::instance) AudioManager::instance->Play("bg");
    // Nothing stored yet: the level's own number, so a level opened directly
    // (a fresh progress on `--scene N`) is not called level 1; the first
    // level scene gives the stored fallback, 1.
    levelShow = engine().store().read(
        keys::kLevelShow, keys::kLevelShowFallback + std::max(0, sceneIndex - keys::kFirstLevelScene));
    if (levelText) levelText->text = "Level " + std::to_string(levelShow);
    CoinUpdate();
    showScreen("start");
}

void canvasManager::showScreen(const std::string& screen) {
    sendEvent(context(), "screen_view", {{"screen", screen}, {"previous", screen_}});
    screen_ = screen;
}

void canvasManager::openPanel(const std::string& screen) {
    underPanel_ = screen_;
    showScreen(screen);
}

void canvasManager::closePanel(const std::string& screen) {
    if (screen_ == screen) showScreen(underPanel_);
}

void canvasManager::endLevel(const char* outcome, int32_t step) {
    // One end a level: a runner that falls after its race was lost ends nothing more.
    if (ended_) return;
    ended_ = true;
    // The balance the level leaves, as the screens count it (the store is not
    // read: the counter reads it as the coins land).
    const int64_t balance = int64_t(coins) + (std::string_view(outcome) == "won" ? earned() : 0);
    sendEvent(context(), "level_end",
              {{"scene", sceneIndex},
               {"level", levelShow},
               {"outcome", outcome},
               {"step", step},
               {"coins", balance}});
    showScreen(std::string(outcome) == "won" ? "win" : "lose");
}

void canvasManager::CoinUpdate() {
    coins = keys::balance(engine().store());
    std::string shown = std::to_string(coins);
    if (CoinShopText) CoinShopText->text = shown;
    if (coinText) coinText->text = shown;
}

void canvasManager::playButton() {
    engine().log().info("hide banner Top");
    engine().log().info("show banner bottom ");
    if (GameManager::Instance) GameManager::Instance->startGame = true;
    showScreen("play");
}

void canvasManager::FailMethod() {
    if (AudioManager::instance) AudioManager::instance->Pause("bg");
    if (gamepanel) gamepanel->setActive(false);
    // The lose screen is laid out for a race lost at the line; a fall says so.
    if (fellText) fellText->setActive(true);
    if (beatenText) beatenText->setActive(false);
    if (LoosePanel) LoosePanel->setActive(true);
    endLevel("fell", 0);
    if (Implementation::instance) Implementation::instance->ShowInterstitial();
}

void canvasManager::BeatenMethod() {
    if (LoosePanel) LoosePanel->setActive(true);
    endLevel("beaten", 0);
}

void canvasManager::WinMethod() {
    if (AudioManager::instance) AudioManager::instance->Pause("bg");
    showEarned();
    if (pS) {
        pS->coinsCount = coinsNo;
        Device& device = engine().device();
        // Whole pixels, halves truncated: on a screen 1081 wide the burst starts at 540.
        const int halfWidth = device.screenWidth() / 2;
        const int halfHeight = device.screenHeight() / 2;
        Vec3 centre(float(halfWidth), float(halfHeight), 0.f);
        pS->PlayControlledParticles(centre, coinReachPos);
    }
    if (gamepanel) gamepanel->setActive(false);
    if (winPanel) winPanel->setActive(true);
    endLevel("won", reachedStep().value_or(0));
}

std::optional<int32_t> canvasManager::reachedStep() const {
    PlayerScript* runner = GameManager::Instance ? GameManager::Instance->player.get() : nullptr;
    if (!runner || !runner->lastPos) return std::nullopt;
    return parseInt(runner->lastPos->name());
}

int64_t canvasManager::earned() const {
    // The step the player's runner ended on decides the coins: 50 × its
    // number over the balance these screens held. Read from the runner, not
    // the store, so the labels still change only as the coins land.
    const std::optional<int32_t> step = reachedStep();
    return step && *step > 0 ? keys::saturated(int64_t(coins) + int64_t(kCoinsPerStep) * *step) - coins : 0;
}

void canvasManager::showEarned() {
    const std::optional<int32_t> step = reachedStep();
    const int64_t won = earned();
    if (winCoinsText) winCoinsText->text = "+" + std::to_string(won);
    if (winStepText)
        winStepText->text = step && *step > 0 ? "You reached " + std::to_string(*step) + "X" : "";
}

void canvasManager::advanceTo(int32_t index) {
    sceneIndex = index;
    levelShow = keys::saturated(int64_t(levelShow) + 1);
    engine().store().write(keys::kLevel, sceneIndex);
    engine().store().write(keys::kLevelShow, levelShow);
    if (Implementation::instance) Implementation::instance->ShowInterstitial();
    engine().scenes().requestLoad(sceneIndex, keys::kFirstLevelScene);
}

void canvasManager::NextLevel() {
    // Past the last level scene there is nothing to open: carry on with the
    // level cycle instead, exactly as the last level's own button does.
    int32_t next = sceneIndex + 1;
    if (next >= engine().scenes().sceneCount()) next = keys::kFirstLevelScene;
    advanceTo(next);
}

void canvasManager::loopmethod() {
    advanceTo(keys::kFirstLevelScene);
}

void canvasManager::RetryMethod() {
    engine().log().info("show banner Top");
    engine().scenes().requestLoad(sceneIndex, keys::kFirstLevelScene);
    if (Implementation::instance) Implementation::instance->ShowInterstitial();
}

int32_t canvasManager::slotCount() const {
    return shopParent ? shopParent->childCount() : 0;
}

shopScript* canvasManager::slot(int32_t index) const {
    Node* n = shopParent ? shopParent->child(index) : nullptr;
    return n ? n->getComponent<shopScript>() : nullptr;
}

void canvasManager::UnlockRandom() {
    coins = keys::balance(engine().store());
    if (coins < kUnlockPrice) return;
    // Re-drawing until a locked slot comes up never ends once every slot is
    // unlocked: then there is nothing to sell, and nothing is charged.
    const int32_t n = slotCount();
    bool anyLocked = false;
    for (int32_t i = 0; i < n; ++i)
        if (shopScript* s = slot(i); s && !s->isUnlocked) anyLocked = true;
    if (!anyLocked) {
        engine().log().info("every character is unlocked already");
        return;
    }
    shopScript* pick = nullptr;
    while (!pick) {
        shopScript* s = slot(engine().random().range(n));
        if (s && !s->isUnlocked) pick = s;
    }
    pick->BuyButton();
    coins = coins - kUnlockPrice;
    engine().store().write(keys::kCoins, coins);
    CoinUpdate();
    const int32_t slot = pick->node().siblingIndex();
    sendEvent(context(), "spend_virtual_currency",
              {{"currency", "coins"}, {"value", kUnlockPrice}, {"slot", slot}});
    sendEvent(context(), "unlock", {{"slot", slot}, {"price", kUnlockPrice}});
}

void canvasManager::RewardButton() {
    const int32_t n = slotCount();
    if (n <= 0) return;
    shopScript* s = slot(engine().random().range(n));
    if (s && !s->isUnlocked) {
        s->BuyButton();
        sendEvent(context(), "unlock", {{"slot", s->node().siblingIndex()}, {"price", 0}});
    } else
        UnlockRandom();
}

void canvasManager::FreeCharacter() {
    // Drawn among the locked slots only: `RewardButton`'s pick may land on an
    // owned character and then buys one for 150 coins, which a button saying
    // "Free character!" must never do.
    std::vector<shopScript*> locked;
    for (int32_t i = 0; i < slotCount(); ++i)
        if (shopScript* s = slot(i)) {
            // A shop never opened has not started its slots: their state is in the store.
            s->isUnlocked = s->isUnlocked || s->storedUnlocked();
            if (!s->isUnlocked) locked.push_back(s);
        }
    if (locked.empty()) return;
    shopScript* pick = locked[size_t(engine().random().range(int32_t(locked.size())))];
    pick->BuyButton();
    sendEvent(context(), "unlock", {{"slot", pick->node().siblingIndex()}, {"price", 0}});
}

void canvasManager::VideoUnlock() {
    if (Implementation::instance) Implementation::instance->ShowRewardedVideoForCoins();
}

}  // namespace bw
