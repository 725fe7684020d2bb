/*
 * Replays queued pointer states one per poll, then a steady state, and starts an Input on a source
 * reporting nothing.
 */
#include "platform/input/input.h"

namespace bw {

PointerState ScriptedInput::poll() {
    if (queue_.empty()) {
        PointerState s = steady_;
        steady_.released = false;  // a release happens once
        return s;
    }
    PointerState s = queue_.front();
    queue_.pop_front();
    return s;
}

Input::Input() : source_(std::make_unique<NullInput>()) {}
Input::~Input() = default;

}  // namespace bw
