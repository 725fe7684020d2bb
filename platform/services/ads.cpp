#include "platform/services/ads.h"

#include <algorithm>
#include <utility>

#include "platform/core/settings_store.h"

namespace bw {

OfflineAds::OfflineAds(std::function<SettingsStore&()> store, OfflineAdsDef def)
    : store_(std::move(store)), def_(def) {}

void OfflineAds::setConsent(bool granted) {
    ++calls_.consent;
    store_().write(kConsentKey, granted ? 1 : 0);
}

std::optional<bool> OfflineAds::consent() const {
    const int32_t v = store_().read(kConsentKey, -1);
    if (v < 0) return std::nullopt;
    return v != 0;
}

void OfflineAds::initialize() {
    ++calls_.initialize;
    if (initialized_) return;
    ++calls_.initializations;
    initialized_ = true;
}

void OfflineAds::showBanner(BannerPosition position, BannerKind kind) {
    ++calls_.bannerShows;
    if (!initialized_ || !def_.bannerFill) return;
    // One banner view: a new request takes its place.
    banner_ = BannerState{position, kind};
}

void OfflineAds::hideBanner() {
    ++calls_.bannerHides;
    banner_.reset();
}

bool OfflineAds::isInterstitialReady() const {
    return initialized_ && def_.interstitialFill && !showing();
}

bool OfflineAds::isRewardedVideoReady() const {
    return initialized_ && def_.rewardedFill && !showing();
}

void OfflineAds::showInterstitial() {
    ++calls_.interstitialRequests;
    if (!isInterstitialReady()) return;
    ++calls_.interstitialsShown;
    current_ = FullScreen{std::max(0, def_.adFrames), false, false, {}};
}

void OfflineAds::showRewardedVideo(RewardedCallback onClosed) {
    ++calls_.rewardedRequests;
    if (!isRewardedVideoReady()) return;
    ++calls_.rewardedShown;
    // The outcome is the viewer's, decided while the video shows: take it now.
    current_ = FullScreen{std::max(0, def_.adFrames), true, def_.rewardedOutcome == RewardedOutcome::Watched,
                          std::move(onClosed)};
}

void OfflineAds::tick() {
    if (!current_) return;
    // Every frame that starts with the ad still up is a paused frame; the ad
    // closes at the start of the first frame after `adFrames` of them.
    if (current_->framesLeft > 0) {
        --current_->framesLeft;
        return;
    }
    FullScreen closed = std::move(*current_);
    current_.reset();
    if (closed.rewarded && closed.onClosed) {
        ++calls_.callbacks;
        // Cleared first, so the callback may request the next ad.
        closed.onClosed(closed.watched);
    }
}

}  // namespace bw
