/*
 * Runs one background thread per watcher. The thread sleeps until armed, then polls the socket in
 * 50 ms steps and peeks at the first waiting byte without taking it. An attention byte or a closed
 * socket (a zero-byte peek) sets seen_ and runs the callback once; any other packet type pauses
 * watching until the next arm. disarm waits out a running callback, and the destructor stops the
 * thread and joins it.
 */
#include "AttentionWatcher.h"

#include <poll.h>
#include <sys/socket.h>

#include "Packet.h"

namespace standin::tds {
namespace {
constexpr int pollMilliseconds = 50; // how soon a stop of the watcher is noticed
} // namespace

AttentionWatcher::AttentionWatcher(int fd) : fd_(fd), thread_([this] { watch(); }) {}

AttentionWatcher::~AttentionWatcher() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void AttentionWatcher::arm(std::function<void()> onAttention) {
    {
        std::lock_guard lock(mutex_);
        onAttention_ = std::move(onAttention);
        seen_ = false;
        paused_ = false;
        armed_ = true;
    }
    changed_.notify_all();
}

void AttentionWatcher::disarm() {
    std::unique_lock lock(mutex_);
    armed_ = false;
    changed_.wait(lock, [this] { return !inCallback_; });
    onAttention_ = nullptr;
}

void AttentionWatcher::watch() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || (armed_ && !seen_ && !paused_); });
        if (stopping_)
            return;
        lock.unlock();
        pollfd p{fd_, POLLIN, 0};
        int ready = ::poll(&p, 1, pollMilliseconds);
        std::uint8_t first = 0;
        // n stays -1 when poll timed out, so the loop checks its state again and polls once more.
        ssize_t n = ready > 0 ? ::recv(fd_, &first, 1, MSG_PEEK | MSG_DONTWAIT) : -1;
        lock.lock();
        if (!armed_ || n < 0)
            continue;
        if (n == 1 && first != packet::attention) {
            paused_ = true; // the connection's own reader deals with it later
            continue;
        }
        seen_ = true; // an attention, or the client has gone
        inCallback_ = true;
        auto callback = onAttention_;
        lock.unlock();
        if (callback)
            callback();
        lock.lock();
        inCallback_ = false;
        changed_.notify_all();
    }
}

} // namespace standin::tds
