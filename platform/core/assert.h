#pragma once
#include <string_view>

namespace bw {

/// Called when an engine invariant breaks (a dead reference dereferenced, a
/// contract violated). The default handler writes the message to stderr and
/// aborts; tests may install one that throws so the failure can be asserted.
using FailHandler = void (*)(std::string_view message);

/// Installs `handler` (nullptr restores the default); returns the previous one.
FailHandler setFailHandler(FailHandler handler);

/// Reports a broken invariant through the installed handler. Does not return
/// unless the handler does (a throwing handler unwinds out of it).
void fail(std::string_view message);

}  // namespace bw

/// The one assert of the engine: checked in every build type.
#define BW_ASSERT(cond, msg)          \
    do {                              \
        if (!(cond)) ::bw::fail(msg); \
    } while (0)
