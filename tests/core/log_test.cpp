// The engine's log with a file it cannot open.
#include "platform/core/log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "support/temp_dir.h"

namespace bw {
namespace {

TEST(Log, AFileThatCannotBeOpenedLeavesTheLogOnStderr) {
    test::TempDir dir;
    std::ofstream(dir.path() / "file") << "x";
    for (const std::filesystem::path& bad : {dir.path(), dir.path() / "file" / "run.log"}) {
        SCOPED_TRACE(bad.string());
        std::unique_ptr<Log> log;
        ASSERT_NO_THROW(log = std::make_unique<Log>(bad.string()));
        EXPECT_FALSE(log->fileError().empty());
        log->setQuiet(true);
        log->capture(true);
        log->info("still logging");
        EXPECT_EQ(log->count("still logging"), 1);
    }
    Log good((dir.path() / "new" / "run.log").string());  // a missing folder is made
    EXPECT_EQ(good.fileError(), "");
}

}  // namespace
}  // namespace bw
