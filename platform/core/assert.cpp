/*
 * Passes broken invariants to one process-wide handler, which prints and aborts until another is
 * installed.
 */
#include "platform/core/assert.h"

#include <cstdio>
#include <cstdlib>

namespace bw {
namespace {
void defaultHandler(std::string_view message) {
    // A string view need not end in a zero byte, so its length is passed along.
    std::fprintf(stderr, "[error] %.*s\n", int(message.size()), message.data());
    std::fflush(stderr);
    std::abort();
}
FailHandler g_handler = defaultHandler;
}  // namespace

FailHandler setFailHandler(FailHandler handler) {
    FailHandler old = g_handler;
    g_handler = handler ? handler : defaultHandler;
    return old;
}

void fail(std::string_view message) {
    g_handler(message);
}

}  // namespace bw
