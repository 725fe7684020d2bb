#pragma once
#include <filesystem>
#include <string>

namespace bw {

/// Which running copy of the game owns a data folder's progress: an advisory lock on a file beside the
/// store, held for as long as the owner lives and let go by the system however the process ends (a kill
/// included). Only the owner writes the store; a second copy plays from it without saving, so two
/// copies never overwrite each other's progress behind the player's back.
class OwnerLock {
public:
    /// Name of the lock file inside the data folder.
    static constexpr const char* kFileName = "progress.lock";

    enum class State {
        Owned,          // this process owns the folder's store
        HeldElsewhere,  // another running copy owns it
        Unavailable,    // no lock can be had here (a read-only place): nothing to coordinate with
    };

    /// Takes the lock of the store in `dir` without waiting. `why` tells, for Unavailable, what refused it.
    static OwnerLock take(const std::filesystem::path& dir, std::string& why);

    OwnerLock() = default;
    ~OwnerLock();
    OwnerLock(OwnerLock&& other) noexcept;
    OwnerLock& operator=(OwnerLock&& other) noexcept;
    OwnerLock(const OwnerLock&) = delete;
    OwnerLock& operator=(const OwnerLock&) = delete;

    /// Whether this process owns the store, another does, or no lock could be had.
    State state() const { return state_; }

private:
    int fd_ = -1;
    State state_ = State::Unavailable;
};

}  // namespace bw
