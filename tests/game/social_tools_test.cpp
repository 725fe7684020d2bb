// Sharing, store links, promotions and the offline notice, on the headless
// device and the recording share sheet.
#include "services/social_tools.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "game_fixture.h"
#include "platform/services/share.h"

namespace bw::test {
namespace {

// Runs the sharing, link and notice components on nodes created in code and reads back what the
// headless device and the recording share sheet noted: captures, written files, requests and
// opened links. ShareIt leaves its work to the end of the frame, so a test has to run a frame
// before it looks for a request. Opening a link needs no such wait.
class SocialToolsTest : public GameFixture {
protected:
    // Each call creates another node with its own component, so a test keeps the reference instead
    // of calling this again for the same object.
    SocialTools& tools() {
        Node& n = world().createNode("Social");
        return n.addComponent<SocialTools>();
    }
    // The cast to a reference throws std::bad_cast if the engine holds another kind of share
    // sheet.
    RecordingShare& share() { return dynamic_cast<RecordingShare&>(engine->share()); }
};

TEST_F(SocialToolsTest, ShareWritesTheFinishedFrameThenOpensTheSheetInOrder) {
    SocialTools& s = tools();
    s.screenshotName = "brickway";
    s.textDescription = "Race me";
    s.androidPackageName = "com.example.game";
    device().setScreenSize(320, 200);
    frames(1);
    s.ShareIt();
    EXPECT_EQ(device().captures(), 0) << "nothing is captured before the frame has ended";
    frames(1);
    ASSERT_EQ(share().requests().size(), 1u);
    const ShareRequest& r = share().requests()[0];
    // The whole list is compared, so a step that is missing, repeated or out of order fails, and
    // "open" must come last.
    EXPECT_EQ(r.steps, (std::vector<std::string>{"addFile", "setSubject", "setText", "setLink", "setCallback",
                                                 "open"}));
    ASSERT_EQ(r.files.size(), 1u);
    EXPECT_EQ(r.files[0], device().cacheDir() / "brickway.png");
    EXPECT_TRUE(std::filesystem::is_regular_file(r.files[0]));
    EXPECT_EQ(r.subject, "brickway");
    EXPECT_EQ(r.text, "Race me\n");
    EXPECT_EQ(r.link, "https://play.google.com/store/apps/details?id=com.example.game");

    // Answers request 0 the way a user would, which runs the callback set on the sheet and leads
    // to the log line below.
    ASSERT_TRUE(share().deliver(0, ShareResult::Shared, "mail"));
    EXPECT_EQ(log().count("Share result: Shared, selected app: mail"), 1);
}

TEST_F(SocialToolsTest, DefaultsGiveAnEmptySubjectAFileCalledPngAndATextEndingInALineFeed) {
    SocialTools& s = tools();
    frames(1);
    s.ShareIt();
    s.ShareIt();  // two presses in one frame: the same frame, written twice, two sheets
    frames(1);
    ASSERT_EQ(share().requests().size(), 2u);
    for (const ShareRequest& r : share().requests()) {
        EXPECT_EQ(r.files.at(0), device().cacheDir() / ".png");
        EXPECT_EQ(r.subject, "");
        EXPECT_EQ(r.text, "\n");
        EXPECT_EQ(r.link, "https://play.google.com/store/apps/details?id=");
    }
    // Counts writes and not distinct files: both presses write to the same ".png" path.
    EXPECT_EQ(device().writtenFiles().size(), 2u);
}

TEST_F(SocialToolsTest, AScreenshotNameNeverLeavesTheCacheFolder) {
    struct Case {
        const char* name;
        const char* file;
    };
    // As the pairs show, only the part after the last slash or backslash is kept, a double dot
    // shrinks, a colon and a trailing dot go, and ".png" is added. So "x..y" gives "x.y.png", and
    // ".." leaves nothing but the extension.
    const Case cases[] = {
        {"../../home/user/.bashrc", ".bashrc.png"},
        {"shots/win", "win.png"},
        {"..", ".png"},
        {"a\\b", "b.png"},
        {"x..y", "x.y.png"},
        {"c:d", "cd.png"},
        {"level.", "level.png"},
    };
    for (const Case& c : cases) {
        SocialTools& s = tools();
        s.screenshotName = c.name;
        EXPECT_EQ(s.screenshotFileName(), c.file) << c.name;
        EXPECT_TRUE(isPlainFileName(s.screenshotFileName())) << c.name;
    }
    // The loop looked only at the composed name; from here a real capture shows where the file
    // ends up.
    SocialTools& s = tools();
    s.screenshotName = "../escape";
    frames(1);
    s.ShareIt();
    frames(1);
    ASSERT_EQ(device().writtenFiles().size(), 1u);
    EXPECT_EQ(device().writtenFiles()[0].parent_path(), device().cacheDir());
    EXPECT_EQ(share().requests().at(0).subject, "../escape") << "the subject is the name as given";
}

TEST_F(SocialToolsTest, AFailedWriteOpensNoSheetAndReachesTheLog) {
    SocialTools& s = tools();
    device().setWritesFail(true);
    frames(1);
    s.ShareIt();
    // One frame more than a successful share needs, so a sheet that opened late would be noticed
    // too.
    frames(2);
    EXPECT_TRUE(share().requests().empty());
    bool warned = false;
    // find() returning 0 means the text begins with "share" in lower case, so the "Share result"
    // line does not match.
    for (const LogLine& l : log().captured())
        warned |= l.level == LogLevel::Warning && l.text.find("share") == 0;
    EXPECT_TRUE(warned);
}

TEST_F(SocialToolsTest, LinksAreOpenedExactlyAsComposed) {
    SocialTools& s = tools();
    s.androidMoreGames = "https://example.com/more?a=1&b=2";
    Promotion& p = world().createNode("Promo").addComponent<Promotion>();
    p.promotionLink1 = "https://example.com/1";
    p.promotionLink2 = "";
    p.promotionLink3 = "not a url; rm -rf ~";
    s.RateThisGame();
    s.MoreGames();
    p.OpenPromo1();
    p.OpenPromo2();
    p.OpenPromo3();
    // Both components write to one list in call order. The empty link keeps its own entry, and the
    // first link ends in "id=" because no package name was set.
    EXPECT_EQ(device().openedUrls(),
              (std::vector<std::string>{
                  "https://play.google.com/store/apps/details?id=", "https://example.com/more?a=1&b=2",
                  "https://example.com/1", "", "not a url; rm -rf ~"}));
}

TEST_F(SocialToolsTest, TheNoticeFollowsReachabilityFromOneFrameToTheNext) {
    Node& holder = world().createNode("Checker");
    Node& notice = world().createNode("Notice");
    holder.addComponent<CheckInternetCon>().canvasCheckInternet = &notice;
    // The steps go both ways and use both kinds of connection, so a notice that never hides again,
    // or hides for one kind only, would fail.
    const struct {
        Reachability r;
        bool shown;
    } steps[] = {{Reachability::ViaLocalAreaNetwork, false},
                 {Reachability::NotReachable, true},
                 {Reachability::ViaCarrierData, false},
                 {Reachability::NotReachable, true},
                 {Reachability::ViaLocalAreaNetwork, false}};
    for (const auto& st : steps) {
        device().setReachability(st.r);
        frames(1);
        EXPECT_EQ(notice.activeSelf(), st.shown) << reachabilityName(st.r);
    }
}

}  // namespace
}  // namespace bw::test
