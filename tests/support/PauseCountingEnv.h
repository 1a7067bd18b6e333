// The test Env with the pauses counted instead of waited: a unit run again
// after a conflict (KroTransaction) pauses once before each new attempt, so
// the pauses tell how many attempts it made. A test may act in a pause (end
// the other transaction that was in the way) before the next attempt starts.
//
//   PauseCountingEnv env;
//   env.onPause = [&](int pause) { if (pause == 2) other.release(); };
//   ... the unit, given &env ...
//   EXPECT_EQ(env.pauses.size(), 2u);   // three attempts
#pragma once

#include <functional>
#include <vector>

#include "support/TestEnv.h"

class PauseCountingEnv : public TestEnv {
public:
    void sleepForMilliseconds(int milliseconds) override {
        pauses.push_back(milliseconds);
        if (onPause) {
            onPause(static_cast<int>(pauses.size()));
        }
    }

    // Each pause asked for, in milliseconds.
    std::vector<int> pauses;
    // Called in each pause with its number, from 1.
    std::function<void(int pause)> onPause;
};
