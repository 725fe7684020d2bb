// Where the game keeps its files when the environment is missing, empty, relative or wrong, and the
// game itself run in such environments: a sound fallback or a clear line, never an abort.
#include "platform/core/user_folders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace bw::test {
namespace {

namespace fs = std::filesystem;

TEST(UserFolders, EveryVariableMayBeMissingEmptyRelativeOrWrong) {
    TempDir tmp;
    const std::string t = tmp.path().string();
    struct Case {
        const char* name;
        std::map<std::string, std::string> env;
        UserFolder kind;
        std::string path;  // empty: no folder at all
        const char* says;  // in the note; empty: no note
    };
    const Case cases[] = {
        {"the XDG folder first", {{"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}, UserFolder::Data, "/x/app", ""},
        {"home when XDG is unset", {{"HOME", "/h"}}, UserFolder::Data, "/h/.local/share/app", ""},
        {"the cache's own", {{"XDG_CACHE_HOME", "/c"}, {"HOME", "/h"}}, UserFolder::Cache, "/c/app", ""},
        {"home's cache", {{"HOME", "/h"}}, UserFolder::Cache, "/h/.cache/app", ""},
        {"an empty XDG folder",
         {{"XDG_DATA_HOME", ""}, {"HOME", "/h"}},
         UserFolder::Data,
         "/h/.local/share/app",
         "XDG_DATA_HOME is empty"},
        {"a relative XDG folder",
         {{"XDG_DATA_HOME", "rel"}, {"HOME", "/h"}},
         UserFolder::Data,
         "/h/.local/share/app",
         "XDG_DATA_HOME is not an absolute path ('rel')"},
        {"a relative home",
         {{"HOME", "rel"}, {"TMPDIR", t}},
         UserFolder::Data,
         t + "/app",
         "HOME is not an absolute path ('rel')"},
        {"no home", {{"TMPDIR", t}}, UserFolder::Data, t + "/app", "HOME is not set; using"},
        {"an empty home", {{"HOME", ""}, {"TMPDIR", t}}, UserFolder::Cache, t + "/app", "HOME is empty"},
        {"no home and a temporary folder that is not there",
         {{"TMPDIR", "/nonexistent"}},
         UserFolder::Data,
         "/tmp/app",
         "which the system may clear"},
        {"no home and a relative temporary folder",
         {{"TMPDIR", "rel"}},
         UserFolder::Data,
         "/tmp/app",
         "HOME is not set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto env = [&](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        const FolderChoice choice = userFolder(c.kind, "app", env);
        EXPECT_EQ(choice.path, fs::path(c.path));
        if (*c.says)
            EXPECT_NE(choice.note.find(c.says), std::string::npos) << choice.note;
        else
            EXPECT_EQ(choice.note, "");
    }
}

// The whole game, headless, in environments stripped down or set wrong. The temporary folder and the
// home are the test's own, so nothing lands in the machine's folders.
TEST(UserFolders, TheGameRunsInAnyEnvironment) {
    TempDir tmp;
    const std::string t = tmp.path().string();
    fs::create_directories(tmp.path() / "home");
    const std::string file = t + "/a-file";
    {
        std::FILE* f = std::fopen(file.c_str(), "w");
        std::fclose(f);
    }
    struct Case {
        const char* name;
        std::string env;
        const char* says;  // in the output
    };
    const Case cases[] = {
        {"nothing but a path", "", "\"frames\":5"},
        {"no home and a temporary folder that is not there", "TMPDIR=/nonexistent", "\"frames\":5"},
        {"no home and a temporary folder that is a file", "TMPDIR=" + file, "\"frames\":5"},
        {"a home that is a file", "HOME=" + file + " TMPDIR=" + t, "progress store: cannot create"},
        {"a relative home", "HOME=rel TMPDIR=" + t, "HOME is not an absolute path"},
        {"an XDG folder that cannot be made", "XDG_DATA_HOME=/proc/nowhere HOME=" + t + "/home",
         "\"unsaved\":"},
        {"empty variables",
         "HOME= XDG_DATA_HOME= XDG_CACHE_HOME= TMPDIR=" + t + " BRICKWAY_ASSETS=", "HOME is empty"},
        {"an asset folder that is not there", "HOME=" + t + "/home BRICKWAY_ASSETS=/nonexistent",
         "cannot open"},
    };
    // With neither home nor temporary folder the game falls back to /tmp, the one folder it may then
    // use; what it made there goes again, unless it was there before.
    const fs::path fallback = fs::path("/tmp") / "brickway";
    const bool fallbackWasThere = fs::exists(fallback);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r =
            runBinary("cd " + t + " && env -i PATH=/usr/bin:/bin " + c.env, "--headless --frames 5");
        EXPECT_NE(r.status, -1) << r.out;
        EXPECT_NE(r.status, 134) << r.out;
        EXPECT_EQ(r.out.find("terminate called"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
    std::error_code ec;
    if (!fallbackWasThere) fs::remove_all(fallback, ec);
}

}  // namespace
}  // namespace bw::test
