#include "platform/core/context.h"

#include <atomic>

#include "platform/core/component.h"
#include "platform/core/world.h"

namespace bw {

namespace {

// The context a running frame, scene load or caller's scope made current on
// this thread. Only the game's single-instance fields read it: everything in
// the engine reaches its context explicitly.
thread_local Context* tScoped = nullptr;

}  // namespace

Context::Context(const ContextDef& def)
    : random_(def.seed), log_(std::make_unique<Log>(def.logFile)), world_(std::make_unique<World>(*this)) {}

Context::~Context() {
    closeWorld();
    if (tScoped == this) tScoped = nullptr;
}

void Context::closeWorld() {
    world_->close();
}

size_t Context::nextSlot() {
    static std::atomic<size_t> next{0};
    return next++;
}

size_t Context::newSingleSlot() {
    static std::atomic<size_t> next{0};
    return next++;
}

Component* Context::singleInstance(size_t slot) const {
    return slot < singles_.size() ? singles_[slot].get() : nullptr;
}

void Context::setSingleInstance(size_t slot, Component* c) {
    if (slot >= singles_.size()) singles_.resize(slot + 1);
    singles_[slot] = Ref<Component>(c);
}

Context* Context::current() {
    return tScoped;
}

ContextScope::ContextScope(Context& context) : saved_(tScoped) {
    tScoped = &context;
}
ContextScope::~ContextScope() {
    tScoped = saved_;
}

}  // namespace bw
