// The recording share sheet: requests kept in the order opened with the steps
// that built them, and a result delivered once per request.
#include "platform/services/share.h"

#include <gtest/gtest.h>

namespace bw::test {
namespace {

// Builds share requests step by step and answers them as a user would. request() starts one, the
// chained setters fill it, and open() puts it on record. A result then arrives through deliver()
// with the request's index, or through tick() once an automatic result is set; either way the
// sheet closes and its callback is finished with.
TEST(Share, RequestsAreRecordedInOrderWithTheirSteps) {
    RecordingShare sheet;
    sheet.request()
        .addFile("/cache/.png")
        .setSubject("")
        .setText("Look at this\n")
        .setLink("https://example.com/store/apps/details?id=game")
        .setCallback([](ShareResult, const std::string&) {})
        .open();
    sheet.request().setText("second").open();
    ASSERT_EQ(sheet.requests().size(), 2u);
    const ShareRequest& r = sheet.requests()[0];
    EXPECT_EQ(r.files, std::vector<std::filesystem::path>{"/cache/.png"});
    EXPECT_EQ(r.subject, "");
    EXPECT_EQ(r.text, "Look at this\n");
    EXPECT_EQ(r.link, "https://example.com/store/apps/details?id=game");
    // The empty subject still counts as a step, so a setter called with "" differs from one never
    // called.
    EXPECT_EQ(r.steps, (std::vector<std::string>{"addFile", "setSubject", "setText", "setLink", "setCallback",
                                                 "open"}));
    EXPECT_EQ(sheet.requests()[1].text, "second");
    EXPECT_EQ(sheet.openCount(), 2);
}

TEST(Share, ResultIsDeliveredOncePerRequest) {
    RecordingShare sheet;
    std::vector<std::string> log;
    auto cb = [&](ShareResult r, const std::string& app) {
        log.push_back(std::string(shareResultName(r)) + "/" + app);
    };
    sheet.request().setCallback(cb).open();
    sheet.request().setCallback(cb).open();
    // Answers the second request first: results need not arrive in the order of opening.
    EXPECT_TRUE(sheet.deliver(1, ShareResult::NotShared));
    // Request 1 is already closed and there is no request 7, so both calls return false and leave
    // the log alone.
    EXPECT_FALSE(sheet.deliver(1, ShareResult::Shared, "again"));
    EXPECT_FALSE(sheet.deliver(7, ShareResult::Shared));
    EXPECT_TRUE(sheet.deliver(0, ShareResult::Shared, "com.example.chat"));
    EXPECT_EQ(log, (std::vector<std::string>{"NotShared/", "Shared/com.example.chat"}));
    EXPECT_EQ(sheet.openCount(), 0);
}

TEST(Share, AutoResultClosesOpenSheetsOnTheNextTick) {
    RecordingShare sheet;
    int calls = 0;
    // Starts at a value other than the expected one, so Unknown can only come from the callback.
    ShareResult got = ShareResult::Shared;
    sheet.request()
        .setCallback([&](ShareResult r, const std::string&) {
            ++calls;
            got = r;
        })
        .open();
    sheet.tick();
    EXPECT_EQ(calls, 0);  // no result set: the sheet stays open
    sheet.setAutoResult(ShareResult::Unknown);
    sheet.tick();
    // A second tick would raise the count to 2 if a closed sheet were answered again.
    sheet.tick();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, ShareResult::Unknown);
}

TEST(Share, ResultNames) {
    EXPECT_EQ(shareResultName(ShareResult::Shared), "Shared");
    EXPECT_EQ(shareResultName(ShareResult::NotShared), "NotShared");
    EXPECT_EQ(shareResultName(ShareResult::Unknown), "Unknown");
}

}  // namespace
}  // namespace bw::test
