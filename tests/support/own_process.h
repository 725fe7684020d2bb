#pragma once
// For tests of what a process reads once (OpenAL Soft reads its configuration
// when it first opens a device) or of environment variables they set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace bw::test {

/// Runs `body` in a fresh start of this test binary, and fails the calling
/// test when `body` fails there (the child's failures are printed as usual).
/// gtest's "threadsafe" death-test style starts the binary anew instead of
/// forking this process, so neither what ran before in this process nor what
/// `body` changes (environment, libraries' settings) reaches another test.
inline void inOwnProcess(const std::function<void()>& body) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            body();
            std::exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "")
        << "the body failed in its own process (its failures are printed above)";
}

}  // namespace bw::test
