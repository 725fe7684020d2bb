/*
 * Runs delayed calls and suspended coroutines on behalf of components. `start` runs a routine to
 * its first wait; from then on `runDue` and `runEndOfFrame` pick entries by the wait kind left in
 * the promise, and `resume` files each one again or frees its frame. Entries hold a checked
 * reference to the owner, so an ended component is noticed before its code runs. Finished slots
 * are emptied during a loop and erased after it.
 */
#include "platform/core/scheduler.h"

#include <algorithm>

#include "platform/core/component.h"
#include "platform/core/time.h"
#include "platform/core/type_registry.h"

namespace bw {

namespace {
// Game time is a sum of float frame times; a wait of 2 s must not miss the
// frame that lands a hair under 2.0 because of rounding.
constexpr double kTimeSlack = 1e-6;
}  // namespace

Scheduler::~Scheduler() {
    // A coroutine handle does not free its frame by itself, so the frames still suspended here are
    // destroyed by hand.
    for (Entry& e : routines_)
        if (e.handle) e.handle.destroy();
}

void Scheduler::invoke(Component& owner, const OperationInfo& op, double seconds) {
    calls_.push_back({Ref<Component>(&owner), &op, time_.time() + seconds, order_++});
}

void Scheduler::start(Component& owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return;
    Entry e{Ref<Component>(&owner), h};
    if (resume(e)) routines_.push_back(e);
}

bool Scheduler::resume(Entry& e) {
    // Clears the old wait; the next `co_await` writes the new one while `resume` is running.
    e.handle.promise().wait = WaitKind::None;
    e.handle.resume();
    if (e.handle.done()) {
        e.handle.destroy();
        e.handle = {};
        return false;
    }
    schedule(e);
    return true;
}

void Scheduler::schedule(Entry& e) {
    auto& p = e.handle.promise();
    if (p.wait == WaitKind::Seconds) e.due = time_.time() + p.seconds;
    // A routine that waits in frame 10 is ready from frame 11, even if a delayed call started it
    // earlier in the same `runDue`.
    e.readyFrame = time_.frameCount() + 1;
}

void Scheduler::runDue() {
    double now = time_.time() + kTimeSlack;
    if (!calls_.empty()) {
        // Collect first: a call may schedule more calls (not due this frame).
        std::vector<Call> due;
        for (size_t i = 0; i < calls_.size();) {
            // Calls of dead owners are collected as well, which clears them out; the loop below
            // skips them.
            if (calls_[i].due <= now || !calls_[i].owner.alive()) {
                due.push_back(std::move(calls_[i]));
                calls_.erase(calls_.begin() + long(i));
            } else {
                ++i;
            }
        }
        // Calls run by due time, not by when they were requested; equal times fall back to request
        // order.
        std::stable_sort(due.begin(), due.end(), [](const Call& a, const Call& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        for (Call& c : due) {
            // Looked up only now, because an earlier call in this batch may have ended the owner.
            Component* owner = c.owner.get();
            if (owner && !owner->isRemoved()) c.op->call(*owner);
        }
    }
    // Index loop over the routines that existed when the phase began; a routine
    // started during it already ran its first part in `start`.
    size_t count = routines_.size();
    for (size_t i = 0; i < count && i < routines_.size(); ++i) {
        Entry& e = routines_[i];
        if (!e.handle) continue;
        Component* owner = e.owner.get();
        if (!owner || owner->isRemoved()) {
            e.handle.destroy();
            e.handle = {};
            continue;
        }
        auto kind = e.handle.promise().wait;
        bool ready = (kind == WaitKind::NextFrame && e.readyFrame <= time_.frameCount()) ||
                     (kind == WaitKind::Seconds && e.due <= now);
        // An inactive owner's routine keeps its wait and its due time, so once that has passed it
        // resumes in the first `runDue` after reactivation.
        if (!ready || !owner->isActiveAndEnabled()) continue;
        Entry copy = e;  // resume may grow routines_
        bool alive = resume(copy);
        routines_[i] = alive ? copy : Entry{};
    }
    routines_.erase(
        std::remove_if(routines_.begin(), routines_.end(), [](const Entry& e) { return !e.handle; }),
        routines_.end());
}

void Scheduler::runEndOfFrame() {
    size_t count = routines_.size();
    // A routine that waits for the end of the frame again is not resumed twice, as its slot has
    // been passed.
    for (size_t i = 0; i < count && i < routines_.size(); ++i) {
        Entry& e = routines_[i];
        if (!e.handle || e.handle.promise().wait != WaitKind::EndOfFrame) continue;
        Component* owner = e.owner.get();
        if (!owner || owner->isRemoved()) continue;
        Entry copy = e;
        bool alive = resume(copy);
        routines_[i] = alive ? copy : Entry{};
    }
    routines_.erase(
        std::remove_if(routines_.begin(), routines_.end(), [](const Entry& e) { return !e.handle; }),
        routines_.end());
}

// Must run while `owner` is still alive: the comparison goes through `Ref::get`, which gives
// nullptr for a dead target and would match nothing.
void Scheduler::dropOwner(const Component& owner) {
    calls_.erase(
        std::remove_if(calls_.begin(), calls_.end(), [&](const Call& c) { return c.owner == &owner; }),
        calls_.end());
    for (Entry& e : routines_) {
        if (e.handle && e.owner == &owner) {
            e.handle.destroy();
            e.handle = {};
        }
    }
    routines_.erase(
        std::remove_if(routines_.begin(), routines_.end(), [](const Entry& e) { return !e.handle; }),
        routines_.end());
}

}  // namespace bw
