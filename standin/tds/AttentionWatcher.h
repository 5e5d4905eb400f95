#pragma once
// Watches a client's socket while the engine works on its request, so that an attention stops
// even a statement that sends nothing for a long time. The writer also looks for attentions
// between packets; this catches the ones that come while no packet is going out.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace standin::tds {

class AttentionWatcher {
public:
    explicit AttentionWatcher(int fd);
    ~AttentionWatcher();
    AttentionWatcher(const AttentionWatcher&) = delete;
    AttentionWatcher& operator=(const AttentionWatcher&) = delete;

    // Watches until disarm(). onAttention runs at most once, on the watcher's thread, when an
    // attention arrives or the client leaves.
    void arm(std::function<void()> onAttention);
    // Stops watching; returns once onAttention is not running.
    void disarm();
    // True when an attention was seen since arm().
    bool seen() const { return seen_; }

private:
    void watch();

    int fd_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool armed_ = false;
    bool paused_ = false; // something else arrived: nothing to watch until disarmed
    bool inCallback_ = false;
    bool stopping_ = false;
    std::atomic<bool> seen_{false};
    std::function<void()> onAttention_;
    std::thread thread_;
};

} // namespace standin::tds
