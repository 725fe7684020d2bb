#pragma once
#include <vector>

#include "platform/core/ref.h"
#include "platform/core/routine.h"

namespace bw {

class Component;
class Time;
struct OperationInfo;

/// Delayed calls by operation name and routines, each owned by a component.
/// Entries of a component that has ended are dropped (routine frames
/// destroyed) without running. Owned by the World.
class Scheduler {
public:
    explicit Scheduler(const Time& time) : time_(time) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    /// Calls `op` on `owner` once, in the first frame at or after `seconds` from now.
    void invoke(Component& owner, const OperationInfo& op, double seconds);
    /// Takes `routine`, runs it at once up to its first wait and keeps it.
    void start(Component& owner, Routine routine);
    /// Frame phase 6: due delayed calls (in due order), then due routines.
    void runDue();
    /// Frame phase 8: routines waiting for the end of the frame.
    void runEndOfFrame();
    /// Drops everything owned by `owner` (it is ending).
    void dropOwner(const Component& owner);
    /// Number of live delayed calls and routines (tests).
    int pendingCalls() const { return int(calls_.size()); }
    int liveRoutines() const { return int(routines_.size()); }

private:
    struct Call {
        Ref<Component> owner;
        const OperationInfo* op;
        double due;
        uint64_t order;
    };
    struct Entry {
        Ref<Component> owner;
        Routine::Handle handle;
        double due = 0;          // for Seconds
        int64_t readyFrame = 0;  // for NextFrame
    };
    /// Resumes `e` and files it by what it waits for next; false if it finished.
    bool resume(Entry& e);
    void schedule(Entry& e);

    const Time& time_;
    std::vector<Call> calls_;
    std::vector<Entry> routines_;
    uint64_t order_ = 0;
};

}  // namespace bw
