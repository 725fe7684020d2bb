#pragma once
#include <string>

#include "platform/core/component.h"
#include "platform/core/single_instance.h"
#include "platform/core/type_registry.h"

namespace bw {

/// The buttons that lead out of the game: share a screenshot through the
/// system share sheet, rate the game on its store page, more games.
class SocialTools final : public Component {
public:
    /// The most recently created component.
    static SingleInstance<SocialTools> instance;

    std::string screenshotName;      ///< base name of the screenshot file, and the share's subject
    std::string textDescription;     ///< body text of the share
    std::string androidPackageName;  ///< the game's package name in the Android store
    std::string iosPackageName;      ///< the game's identifier in the iOS store (unused)
    std::string androidMoreGames;    ///< the address `MoreGames` opens
    std::string iosMoreGames;        ///< the iOS counterpart (unused)

    static void describe(TypeBuilder<SocialTools>& b);
    void awake() override;

    /// Captures this frame at its end, writes it to the cache folder and opens the share sheet.
    void ShareIt();
    /// Opens the game's store page.
    void RateThisGame();
    /// Opens `androidMoreGames`.
    void MoreGames();

    /// The file name the screenshot is written as: `screenshotName` + ".png",
    /// reduced to its last path part so that scene data cannot reach outside
    /// the cache folder ("../x" and "a/x" both give "x.png").
    std::string screenshotFileName() const;
    /// The store page address: the store's details prefix + `androidPackageName`.
    std::string storeLink() const { return androidStoreUrl + androidPackageName; }

private:
    Routine TakeScreenshotAndShare();
    std::string screenshotExtension = ".png";
    std::string androidStoreUrl = "https://play.google.com/store/apps/details?id=";
    std::string iosStoreUrl = "https://apps.apple.com/us/app/";
};

/// Three promotion buttons, each opening its link.
class Promotion final : public Component {
public:
    std::string promotionLink1;  ///< opened by `OpenPromo1`
    std::string promotionLink2;  ///< opened by `OpenPromo2`
    std::string promotionLink3;  ///< opened by `OpenPromo3`

    static void describe(TypeBuilder<Promotion>& b);
    void OpenPromo1();
    void OpenPromo2();
    void OpenPromo3();
};

/// Keeps the offline notice on screen while the device has no internet
/// connection. Sits on an object that stays active, never on the notice.
class CheckInternetCon final : public Component {
public:
    Ref<Node> canvasCheckInternet;  ///< the notice: shown while offline, hidden otherwise

    static void describe(TypeBuilder<CheckInternetCon>& b);
    void update() override;
};

}  // namespace bw
