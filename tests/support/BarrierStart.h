// Two pieces of work released at the same moment, as two workstations or
// two programs of one suite home meet: the second runs on a thread of its
// own, both wait on one barrier before they start, and both have ended
// when the call returns.
//
//   startTogether([&] { a = first.claim(mine); }, [&] { b = second.claim(theirs); });
#pragma once

#include <barrier>
#include <thread>

template <typename First, typename Second>
void startTogether(First&& first, Second&& second) {
    std::barrier start(2);
    // Joined before the barrier goes, even when the first piece throws.
    std::jthread other([&] {
        start.arrive_and_wait();
        second();
    });
    start.arrive_and_wait();
    first();
}
