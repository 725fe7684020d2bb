#pragma once
#include <functional>
#include <optional>
#include <string_view>

namespace bw {

class SettingsStore;

/// The screen edge a banner sits on.
enum class BannerPosition { Top, Bottom };
/// Banner formats: a fixed-size banner, a smart banner spanning the screen's
/// width, or an adaptive one sized for the device.
enum class BannerKind { Banner, Smart, Adaptive };

/// Called once when a rewarded video closes: true if it was watched to its
/// end, false if it was closed early or failed.
using RewardedCallback = std::function<void(bool completed)>;

/// The kinds of ad a package shows.
enum class AdFormat { Banner, Interstitial, Rewarded };
/// What happened to one ad: asked for, on screen, off screen, paid out.
enum class AdStage { Requested, Shown, Closed, Rewarded };
/// "banner", "interstitial", "rewarded".
std::string_view adFormatName(AdFormat format);
/// Told each stage of each ad as it happens (the game's event log listens).
using AdListener = std::function<void(AdFormat format, AdStage stage)>;

/// What a stand-in package shows, for the engine to draw over the game. A
/// real ad network draws its own views and leaves this empty.
struct AdView {
    /// The full-screen ad on screen, if any.
    enum class FullScreen { None, Interstitial, Rewarded };
    bool banner = false;                               ///< a banner is on screen
    BannerPosition bannerAt = BannerPosition::Bottom;  ///< the edge it sits on
    FullScreen fullScreen = FullScreen::None;          ///< the full-screen ad up
    float secondsLeft = 0;  ///< of the interstitial's countdown, or the video still to run
    float progress = 0;     ///< share of the countdown or the video gone, 0..1
    bool closable = false;  ///< the close button shows (and `closeFullScreen` works)
    bool watched = false;   ///< a rewarded video has run to its end: closing it pays
};

/// The ad mediation package as the game sees it. Owned by the Engine and
/// outlives every scene. Everything runs on the main loop: the engine calls
/// `tick` once per frame, and a rewarded video's callback is delivered from
/// there, never from inside the request. While `showing()` a full-screen ad
/// covers the game and the engine pauses the scene.
class AdMediation {
public:
    /// Ends the package; a callback still pending is dropped uncalled.
    virtual ~AdMediation() = default;

    /// Records the user's consent to personalised ads; the package keeps the
    /// answer itself (across runs) and applies it to its networks.
    virtual void setConsent(bool granted) = 0;
    /// Starts the package's initialisation; a repeated request is ignored.
    virtual void initialize() = 0;
    /// Shows a banner of `kind` at `position` when one can be loaded (otherwise
    /// nothing happens); it replaces a banner already on screen.
    virtual void showBanner(BannerPosition position, BannerKind kind) = 0;
    /// Hides whatever banner is on screen; harmless when none is.
    virtual void hideBanner() = 0;
    /// Shows an interstitial if one is ready; otherwise nothing happens and nothing is reported.
    virtual void showInterstitial() = 0;
    /// Shows a rewarded video if one is ready and calls `onClosed` once, from a
    /// later `tick`, when it closes. When none is ready nothing is shown and
    /// `onClosed` is never called.
    virtual void showRewardedVideo(RewardedCallback onClosed) = 0;
    /// Whether `showInterstitial` would show one now. Cheap, no side effects.
    virtual bool isInterstitialReady() const = 0;
    /// Whether `showRewardedVideo` would show one now. Cheap, no side effects.
    virtual bool isRewardedVideoReady() const = 0;
    /// True while a full-screen ad (interstitial or rewarded video) is on screen.
    virtual bool showing() const = 0;
    /// Once per frame on the main loop: advances and closes full-screen ads and
    /// delivers their callbacks.
    virtual void tick() = 0;
    /// What the package wants drawn over the game (nothing for a network that draws itself).
    virtual AdView view() const { return {}; }
    /// The game is at a natural break (it is moving on to the next scene): an
    /// interstitial held back for one may show now. True when a full-screen
    /// ad went up. A network that shows ads on request does nothing here.
    virtual bool naturalBreak() { return false; }
    /// The player's press on the full-screen ad's close button: true when the
    /// ad takes it (its close button shows). The ad closes on the next tick, which
    /// delivers a rewarded video's callback.
    virtual bool closeFullScreen() { return false; }

    /// Who is told each ad's stages from now on (nobody when empty): every
    /// request, each ad shown and closed, and each reward earned.
    void setListener(AdListener listener) { listener_ = std::move(listener); }

protected:
    /// Tells the listener, if any.
    void report(AdFormat format, AdStage stage) const {
        if (listener_) listener_(format, stage);
    }

private:
    AdListener listener_;
};

/// How a rewarded video shown by OfflineAds ends.
enum class RewardedOutcome { Watched, ClosedEarly };

/// Behaviour of the offline stand-in, changeable at any time (tests make ads
/// ready, absent, watched or closed early through it).
struct OfflineAdsDef {
    bool interstitialFill = true;  ///< an interstitial is ready once initialised
    bool rewardedFill = true;      ///< a rewarded video is ready once initialised
    bool bannerFill = true;        ///< banners can be loaded once initialised
    RewardedOutcome rewardedOutcome = RewardedOutcome::Watched;  ///< how each rewarded video ends
    int adFrames = 30;  ///< frames a full-screen ad stays up (the scene is paused for them)
    /// The player closes full-screen ads, as on a phone: an interstitial counts
    /// `adFrames` down before its close button shows and stays until it is
    /// pressed; a rewarded video runs `adFrames` and can be closed at any time,
    /// paying only when closed after its end. Off (headless runs and tests), ads
    /// close by themselves after `adFrames` and `rewardedOutcome` decides.
    bool playerCloses = false;
    /// Frames of play (ticks without a full-screen ad) before the first
    /// interstitial may show, so a new player's first level runs without one.
    int firstInterstitialAfter = 0;
    /// Frames of play after a full-screen ad closes before the next interstitial may show.
    int interstitialInterval = 0;
    /// Interstitials wait for a natural break: a request only marks one as
    /// wanted, and `naturalBreak` shows it (paced as above). Off, a request
    /// shows one at once.
    bool atBreaksOnly = false;
};

/// What OfflineAds was asked, for tests.
struct AdCalls {
    int consent = 0;                ///< setConsent calls
    int initialize = 0;             ///< initialize calls, the ignored repeats included
    int initializations = 0;        ///< initialisations actually started (at most one)
    int bannerShows = 0;            ///< showBanner calls
    int bannerHides = 0;            ///< hideBanner calls
    int interstitialRequests = 0;   ///< showInterstitial calls
    int interstitialsShown = 0;     ///< of those, shown
    int interstitialsHeldBack = 0;  ///< of those, refused by the pacing (too early, too soon after the last)
    int breaks = 0;                 ///< naturalBreak calls
    int shownAtBreaks = 0;          ///< interstitials a natural break showed
    int rewardedRequests = 0;       ///< showRewardedVideo calls
    int rewardedShown = 0;          ///< of those, shown
    int callbacks = 0;              ///< rewarded callbacks delivered
};

/// A banner on screen.
struct BannerState {
    BannerPosition position = BannerPosition::Bottom;  ///< the edge it sits on
    BannerKind kind = BannerKind::Smart;               ///< its format
};

/// The stand-in ad package for headless runs, tests and builds without a
/// network: ads are "ready" by its settings once initialised, a full-screen ad
/// stays up for `adFrames` frames, and at most one shows at a time (a request
/// while one shows is ignored). Its consent answer lives in the settings store
/// under "ads.consent" (1 granted, 0 refused).
class OfflineAds final : public AdMediation {
public:
    /// Consent key in the settings store.
    static constexpr std::string_view kConsentKey = "ads.consent";

    /// `store` gives the settings store in use at each call (the engine may
    /// replace its store); it must outlive this object.
    explicit OfflineAds(std::function<SettingsStore&()> store, OfflineAdsDef def = {});

    void setConsent(bool granted) override;  ///< writes 1 or 0 under kConsentKey
    void initialize() override;              ///< the first call initialises; repeats are only counted
    void showBanner(BannerPosition position, BannerKind kind) override;  ///< needs initialise and bannerFill
    void hideBanner() override;                                          ///< clears `banner()`
    void showInterstitial() override;                            ///< up for adFrames frames when ready
    void showRewardedVideo(RewardedCallback onClosed) override;  ///< ends as rewardedOutcome says
    bool isInterstitialReady() const override;   ///< initialised, interstitialFill, none showing
    bool isRewardedVideoReady() const override;  ///< initialised, rewardedFill, none showing
    bool showing() const override { return current_.has_value(); }  ///< a full-screen ad is up
    void tick() override;             ///< counts the ad's frames down, then closes it and calls back
    AdView view() const override;     ///< the banner and the full-screen ad, for the overlay
    bool closeFullScreen() override;  ///< taken once the close button shows
    bool naturalBreak() override;     ///< shows the interstitial wanted since the last break, if paced
    /// An interstitial was asked for and waits for the next natural break.
    bool interstitialWanted() const { return wanted_; }

    /// The behaviour settings; changes apply to the next request.
    OfflineAdsDef& settings() { return def_; }
    /// Every call so far.
    const AdCalls& calls() const { return calls_; }
    /// The banner on screen, if any.
    const std::optional<BannerState>& banner() const { return banner_; }
    /// Whether `initialize` has run.
    bool initialized() const { return initialized_; }
    /// The stored consent: granted, refused, or never asked (nullopt).
    std::optional<bool> consent() const;

private:
    struct FullScreen {
        int framesLeft = 0;
        bool rewarded = false;
        bool watched = false;
        RewardedCallback onClosed;
        int frames = 0;        // the ad's full length
        bool closing = false;  // the player pressed close; it goes on the next tick
    };
    bool paced() const;
    void showInterstitialNow();
    bool wanted_ = false;
    std::function<SettingsStore&()> store_;
    OfflineAdsDef def_;
    AdCalls calls_;
    bool initialized_ = false;
    std::optional<BannerState> banner_;
    std::optional<FullScreen> current_;
    int64_t playFrames_ = 0;     // ticks without a full-screen ad since initialise
    int64_t lastClosedAt_ = -1;  // playFrames_ when the last full-screen ad closed
};

}  // namespace bw
