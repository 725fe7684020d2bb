/*
 * Leads the player out to the share sheet, a store page or a promotion link, and shows a notice
 * while the network is unreachable. Sharing runs as a routine: it waits for the frame to end,
 * saves a screenshot under a cleaned-up name and passes that file to the share request. The link
 * buttons hand their address straight to the device, and the notice is matched to the connection
 * on each update.
 */
#include "services/social_tools.h"

#include "platform/core/log.h"
#include "platform/core/node.h"
#include "platform/engine/engine.h"
#include "platform/services/device.h"
#include "platform/services/events.h"
#include "platform/services/share.h"

namespace bw {

SingleInstance<SocialTools> SocialTools::instance;

void SocialTools::describe(TypeBuilder<SocialTools>& b) {
    b.name("SocialTools")
        .field("screenshotName", &SocialTools::screenshotName)
        .field("textDescription", &SocialTools::textDescription)
        .field("androidPackageName", &SocialTools::androidPackageName)
        .field("iosPackageName", &SocialTools::iosPackageName)
        .field("androidMoreGames", &SocialTools::androidMoreGames)
        .field("iosMoreGames", &SocialTools::iosMoreGames)
        .operation("ShareIt", &SocialTools::ShareIt)
        .operation("RateThisGame", &SocialTools::RateThisGame)
        .operation("MoreGames", &SocialTools::MoreGames);
}

void SocialTools::awake() {
    instance = this;
}

void SocialTools::ShareIt() {
    startRoutine(TakeScreenshotAndShare());
}

void SocialTools::RateThisGame() {
    engine().device().openUrl(storeLink());
}

void SocialTools::MoreGames() {
    engine().device().openUrl(androidMoreGames);
}

std::string SocialTools::screenshotFileName() const {
    std::string name = screenshotName;
    // Cuts through the last slash of either kind, the slash included. A name that ends in a slash
    // becomes empty, and the result is then just ".png".
    if (const size_t cut = name.find_last_of("/\\"); cut != std::string::npos) name.erase(0, cut + 1);
    if (name == "." || name == "..") name.clear();
    // What is left is one path part; dots in a row ("a..b") or a drive colon
    // would still be refused as a file name, so they are thinned out too.
    std::string plain;
    for (char c : name) {
        if (c == ':' || c == '\0') continue;
        // Compares with the last character kept, not the last one read, so dots parted by a
        // dropped character merge too: "a.:.b" gives "a.b".
        if (c == '.' && !plain.empty() && plain.back() == '.') continue;
        plain += c;
    }
    if (!plain.empty() && plain.back() == '.') plain.pop_back();  // "a." + ".png" would make "a..png"
    return plain + screenshotExtension;
}

namespace {

// One callback serves every share; the log outlives any scene.
ShareCallback shareResultLogger(Log& log) {
    return [&log](ShareResult result, const std::string& app) {
        log.info("Share result: " + std::string(shareResultName(result)) + ", selected app: " + app);
    };
}

}  // namespace

Routine SocialTools::TakeScreenshotAndShare() {
    co_await endOfFrame();
    std::string error;
    const auto path = saveScreenshot(engine().device(), screenshotFileName(), error);
    // Without a saved file there is nothing to attach, so the routine ends with a warning and no
    // share sheet opens.
    if (!path) {
        engine().log().warn("share: " + error);
        co_return;
    }
    // The subject is the raw `screenshotName`, not the cleaned file name: "a/x" attaches x.png
    // under the subject "a/x".
    engine()
        .share()
        .request()
        .addFile(*path)
        .setSubject(screenshotName)
        .setText(textDescription + "\n")
        .setLink(storeLink())
        .setCallback(shareResultLogger(engine().log()))
        .open();
}

void Promotion::describe(TypeBuilder<Promotion>& b) {
    b.name("Promotion")
        .field("promotionLink1", &Promotion::promotionLink1)
        .field("promotionLink2", &Promotion::promotionLink2)
        .field("promotionLink3", &Promotion::promotionLink3)
        .operation("OpenPromo1", &Promotion::OpenPromo1)
        .operation("OpenPromo2", &Promotion::OpenPromo2)
        .operation("OpenPromo3", &Promotion::OpenPromo3);
}

void Promotion::OpenPromo1() {
    engine().device().openUrl(promotionLink1);
}
void Promotion::OpenPromo2() {
    engine().device().openUrl(promotionLink2);
}
void Promotion::OpenPromo3() {
    engine().device().openUrl(promotionLink3);
}

void CheckInternetCon::describe(TypeBuilder<CheckInternetCon>& b) {
    b.name("CheckInternetCon").field("canvasCheckInternet", &CheckInternetCon::canvasCheckInternet);
}

void CheckInternetCon::update() {
    const bool offline = engine().device().reachability() == Reachability::NotReachable;
    Node* notice = canvasCheckInternet.get();
    if (!notice) return;
    // Must come before setActive: the notice's own active flag serves as the memory of the last
    // state, so an event goes out only on a change. A notice that starts active while online sends
    // shown = false on the first update.
    if (offline != notice->activeSelf()) sendEvent(context(), "offline_notice", {{"shown", offline}});
    notice->setActive(offline);
}

}  // namespace bw
