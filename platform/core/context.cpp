#include "platform/core/context.h"

#include <algorithm>
#include <atomic>

#include "platform/core/component.h"
#include "platform/core/world.h"

namespace bw {

namespace {

// The live contexts of this thread, oldest first, and the one a running frame
// made current. Only the game's single-instance fields read them: everything
// in the engine reaches its context explicitly.
thread_local std::vector<Context*> tLive;
thread_local Context* tScoped = nullptr;

}  // namespace

Context::Context(const ContextDef& def)
    : random_(def.seed), log_(std::make_unique<Log>(def.logFile)), world_(std::make_unique<World>(*this)) {
    tLive.push_back(this);
}

Context::~Context() {
    closeWorld();
    tLive.erase(std::remove(tLive.begin(), tLive.end(), this), tLive.end());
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
    if (tScoped) return tScoped;
    return tLive.empty() ? nullptr : tLive.back();
}

ContextScope::ContextScope(Context& context) : saved_(tScoped) {
    tScoped = &context;
}
ContextScope::~ContextScope() {
    tScoped = saved_;
}

}  // namespace bw
