/*
 * Connects scene settings and bindable operations to the ad service, and pays coins for a
 * completed rewarded video. Both rewarded-video operations set `rewardForCoins` and share
 * requestVideo(), whose callback leads to RewardedVideoClosed(), where that flag decides about
 * payment.
 */
#include "services/implementation.h"

#include "levels/progress_keys.h"
#include "platform/core/settings_store.h"
#include "platform/engine/engine.h"
#include "platform/services/ads.h"
#include "screens/canvas_manager.h"

namespace bw {

SingleInstance<Implementation> Implementation::instance;

void Implementation::describe(TypeBuilder<Implementation>& b) {
    b.name("Implementation")
        .field("useBanner", &Implementation::useBanner)
        .field("topBanner", &Implementation::topBanner)
        .field("interstitialWhenOpen", &Implementation::interstitialWhenOpen)
        .field("rewardWhenOpen", &Implementation::rewardWhenOpen)
        .operation("ShowBannerTop", &Implementation::ShowBannerTop)
        .operation("ShowBannerBottom", &Implementation::ShowBannerBottom)
        .operation("HideBanner", &Implementation::HideBanner)
        .operation("ShowInterstitial", &Implementation::ShowInterstitial)
        .operation("ShowRewardedVideo", &Implementation::ShowRewardedVideo)
        .operation("ShowRewardedVideoForCoins", &Implementation::ShowRewardedVideoForCoins);
}

void Implementation::awake() {
    // Set without a check for an earlier holder, unlike the audio manager. The ads are initialized
    // here so that this comes before the show calls in start().
    instance = this;
    engine().ads().initialize();
}

void Implementation::start() {
    if (useBanner) {
        if (topBanner)
            ShowBannerTop();
        else
            ShowBannerBottom();
    } else {
        // Hiding explicitly takes down a banner that is already up.
        HideBanner();
    }
    if (interstitialWhenOpen) ShowInterstitial();
    if (rewardWhenOpen) ShowRewardedVideo();
}

void Implementation::update() {
    interstitialIsReady = engine().ads().isInterstitialReady();
    rewardIsReady = engine().ads().isRewardedVideoReady();
}

void Implementation::ShowBannerTop() {
    engine().ads().hideBanner();
    engine().ads().showBanner(BannerPosition::Top, BannerKind::Smart);
}

void Implementation::ShowBannerBottom() {
    engine().ads().hideBanner();
    engine().ads().showBanner(BannerPosition::Bottom, BannerKind::Smart);
}

void Implementation::HideBanner() {
    engine().ads().hideBanner();
}

void Implementation::ShowInterstitial() {
    engine().ads().showInterstitial();
}

void Implementation::ShowRewardedVideo() {
    // Set before the request, because the flag is read when the video closes; clearing it keeps an
    // earlier coin request from making this video pay.
    rewardForCoins = false;
    requestVideo();
}

void Implementation::ShowRewardedVideoForCoins() {
    rewardForCoins = true;
    requestVideo();
}

void Implementation::requestVideo() {
    // The package may call back after this scene has closed; a dead
    // reference then simply pays nothing.
    Ref<Implementation> self = this;
    engine().ads().showRewardedVideo([self](bool completed) {
        if (Implementation* me = self.get()) me->RewardedVideoClosed(completed);
    });
}

void Implementation::RewardedVideoClosed(bool completed) {
    // An unfinished video, or one not asked for coins, leaves the store untouched.
    if (!completed || !rewardForCoins) return;
    SettingsStore& store = engine().store();
    // Without a canvas the reward is 0, so the balance gains nothing.
    int32_t reward = canvasManager::Instance ? canvasManager::Instance->RewardCoinAmount : 0;
    // Adding in 64 bits keeps the sum from overflowing before it is narrowed: 2147483600 plus 100
    // is 2147483700, above the 32-bit maximum of 2147483647.
    store.write(keys::kCoins, keys::saturated(int64_t(keys::balance(store)) + reward));
    if (canvasManager::Instance) canvasManager::Instance->CoinUpdate();
}

}  // namespace bw
