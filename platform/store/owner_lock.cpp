#include "platform/store/owner_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace bw {

OwnerLock OwnerLock::take(const std::filesystem::path& dir, std::string& why) {
    OwnerLock lock;
#ifdef __EMSCRIPTEN__
    // A page's data folder is its own copy in memory; there is no second process to meet.
    (void)dir;
    (void)why;
    lock.state_ = State::Owned;
#else
    const std::filesystem::path file = dir / kFileName;
    // Non-blocking, so a FIFO under the name cannot hold start-up; a place that refuses new files may
    // still hold an old lock file to read.
    constexpr int kFlags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | kFlags, 0644);
    if (fd < 0) fd = ::open(file.c_str(), O_RDONLY | kFlags);
    if (fd < 0) {
        why = std::strerror(errno);
        return lock;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "not a regular file";
        ::close(fd);
        return lock;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            lock.state_ = State::HeldElsewhere;
        } else {
            why = std::strerror(error);
        }
        return lock;
    }
    lock.fd_ = fd;
    lock.state_ = State::Owned;
#endif
    return lock;
}

OwnerLock::~OwnerLock() {
    if (fd_ >= 0) ::close(fd_);
}

OwnerLock::OwnerLock(OwnerLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), state_(std::exchange(other.state_, State::Unavailable)) {}

OwnerLock& OwnerLock::operator=(OwnerLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        state_ = std::exchange(other.state_, State::Unavailable);
    }
    return *this;
}

}  // namespace bw
