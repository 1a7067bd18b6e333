// Two pieces of work released at the same moment, as two workstations or
// two programs of one suite home meet: the second runs on a thread of its
// own, both wait until the other is ready before they start, and both have
// ended when the call returns.
//
//   startTogether([&] { a = first.claim(mine); }, [&] { b = second.claim(theirs); });
//
// A mutex and a condition variable, not std::barrier: GCC 12's atomic waits
// behind std::barrier can miss a wake-up under MinGW-w64 (no futex there),
// and the Windows build's tests then hang.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

class StartLine {
public:
    // Waits until both pieces are here.
    void arriveAndWait() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (++arrived_ == 2) {
            ready_.notify_all();
            return;
        }
        ready_.wait(lock, [this] { return arrived_ == 2; });
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    int arrived_ = 0;
};

template <typename First, typename Second>
void startTogether(First&& first, Second&& second) {
    StartLine start;
    // Joined before the start line goes, even when the first piece throws.
    std::jthread other([&] {
        start.arriveAndWait();
        second();
    });
    start.arriveAndWait();
    first();
}
