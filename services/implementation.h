#pragma once
#include "platform/core/component.h"
#include "platform/core/single_instance.h"
#include "platform/core/type_registry.h"

namespace bw {

/// The ad placements: the game's one point of contact with the ad mediation
/// package. Applies the scene's banner policy at start, mirrors the package's
/// readiness every frame and pays the coin reward of a completed video.
class Implementation final : public Component {
public:
    /// The most recently created placement component.
    static SingleInstance<Implementation> instance;

    bool useBanner = false;             ///< at start: show a banner (or hide any)
    bool topBanner = false;             ///< the banner goes to the top edge
    bool interstitialWhenOpen = false;  ///< at start: request an interstitial
    bool rewardWhenOpen = false;        ///< at start: request a video that pays nothing
    bool interstitialIsReady = false;   ///< the package's latest answer
    bool rewardIsReady = false;         ///< the package's latest answer

    static void describe(TypeBuilder<Implementation>& b);
    void awake() override;
    void start() override;
    void update() override;

    void ShowBannerTop();
    void ShowBannerBottom();
    void HideBanner();
    void ShowInterstitial();
    void ShowRewardedVideo();
    void ShowRewardedVideoForCoins();

private:
    void requestVideo();
    void RewardedVideoClosed(bool completed);
    bool rewardForCoins = false;  // the video requested last pays coins
};

}  // namespace bw
