#include "platform/services/ads.h"

#include <algorithm>
#include <utility>

#include "platform/core/settings_store.h"

namespace bw {

std::string_view adFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return "banner";
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
    }
    return "banner";
}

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
    report(AdFormat::Banner, AdStage::Requested);
    if (!initialized_ || !def_.bannerFill) return;
    // One banner view: a new request takes its place.
    if (banner_) report(AdFormat::Banner, AdStage::Closed);
    banner_ = BannerState{position, kind};
    report(AdFormat::Banner, AdStage::Shown);
}

void OfflineAds::hideBanner() {
    ++calls_.bannerHides;
    if (banner_) report(AdFormat::Banner, AdStage::Closed);
    banner_.reset();
}

bool OfflineAds::isInterstitialReady() const {
    return initialized_ && def_.interstitialFill && !showing() && paced();
}

bool OfflineAds::paced() const {
    if (playFrames_ < def_.firstInterstitialAfter) return false;
    return lastClosedAt_ < 0 || playFrames_ - lastClosedAt_ >= def_.interstitialInterval;
}

bool OfflineAds::isRewardedVideoReady() const {
    return initialized_ && def_.rewardedFill && !showing();
}

void OfflineAds::showInterstitial() {
    ++calls_.interstitialRequests;
    report(AdFormat::Interstitial, AdStage::Requested);
    if (def_.atBreaksOnly) {
        // Asked for in the middle of things (a fall, the finish): it waits
        // for the game to move on, and a second ask adds nothing.
        if (initialized_ && def_.interstitialFill) wanted_ = true;
        return;
    }
    showInterstitialNow();
}

bool OfflineAds::naturalBreak() {
    ++calls_.breaks;
    if (!wanted_) return false;
    wanted_ = false;
    const int before = calls_.interstitialsShown;
    showInterstitialNow();
    if (calls_.interstitialsShown == before) return false;
    ++calls_.shownAtBreaks;
    return true;
}

void OfflineAds::showInterstitialNow() {
    if (initialized_ && def_.interstitialFill && !showing() && !paced()) ++calls_.interstitialsHeldBack;
    if (!isInterstitialReady()) return;
    ++calls_.interstitialsShown;
    const int frames = std::max(0, def_.adFrames);
    current_ = FullScreen{frames, false, false, {}, frames, false};
    report(AdFormat::Interstitial, AdStage::Shown);
}

void OfflineAds::showRewardedVideo(RewardedCallback onClosed) {
    ++calls_.rewardedRequests;
    report(AdFormat::Rewarded, AdStage::Requested);
    if (!isRewardedVideoReady()) return;
    ++calls_.rewardedShown;
    // The outcome is the viewer's, decided while the video shows: take it now.
    const int frames = std::max(0, def_.adFrames);
    current_ = FullScreen{frames, true, def_.rewardedOutcome == RewardedOutcome::Watched, std::move(onClosed),
                          frames, false};
    report(AdFormat::Rewarded, AdStage::Shown);
}

void OfflineAds::tick() {
    if (!current_) {
        ++playFrames_;
        return;
    }
    if (def_.playerCloses) {
        // The ad stays until the player closes it; a video watched to its end pays.
        if (!current_->closing) {
            if (current_->framesLeft > 0) --current_->framesLeft;
            return;
        }
        if (current_->rewarded) current_->watched = current_->framesLeft == 0;
    } else if (current_->framesLeft > 0) {
        // Every frame that starts with the ad still up is a paused frame; the ad
        // closes at the start of the first frame after `adFrames` of them.
        --current_->framesLeft;
        return;
    }
    FullScreen closed = std::move(*current_);
    current_.reset();
    lastClosedAt_ = playFrames_;
    const AdFormat format = closed.rewarded ? AdFormat::Rewarded : AdFormat::Interstitial;
    if (closed.rewarded && closed.watched) report(format, AdStage::Rewarded);
    report(format, AdStage::Closed);
    if (closed.rewarded && closed.onClosed) {
        ++calls_.callbacks;
        // Cleared first, so the callback may request the next ad.
        closed.onClosed(closed.watched);
    }
}

AdView OfflineAds::view() const {
    AdView v;
    if (banner_) {
        v.banner = true;
        v.bannerAt = banner_->position;
    }
    if (!current_) return v;
    const FullScreen& a = *current_;
    v.fullScreen = a.rewarded ? AdView::FullScreen::Rewarded : AdView::FullScreen::Interstitial;
    v.secondsLeft = float(a.framesLeft) / 60.f;
    v.progress = a.frames > 0 ? 1.f - float(a.framesLeft) / float(a.frames) : 1.f;
    // A video may be left at any time (it then pays nothing); an interstitial once its countdown is over.
    v.closable = def_.playerCloses && !a.closing && (a.rewarded || a.framesLeft == 0);
    v.watched = a.rewarded && (def_.playerCloses ? a.framesLeft == 0 : a.watched);
    return v;
}

bool OfflineAds::closeFullScreen() {
    if (!view().closable) return false;
    current_->closing = true;
    return true;
}

}  // namespace bw
