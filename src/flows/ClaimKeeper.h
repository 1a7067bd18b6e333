// ClaimKeeper keeps a running program's block claims alive: a thread of its
// own, on a connection of its own (the same connection string), renews them
// every kRenewSeconds and makes its connection the one that tells the other
// programs this claimant lives (BlockClaims). So a claim lives exactly as
// long as its program does, however long a step takes or the operator
// pauses, and lapses soon after the program stops, crashes or loses its
// server; nothing it does is ever shown to the operator.
//
//   ClaimKeeper keeper(connectionStringPath, claimant);
//   keeper.start();          // after the first claim; again: nothing
//   keeper.renewNow();       // a new claim: made its own at once
//   keeper.stop();           // the program leaves the vault (also the destructor)
//
// A connection that fails is made again at the next turn.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/Env.h"

class KroMy_DBUtils;

class ClaimKeeper {
public:
    ClaimKeeper(std::string connectionStringPath, std::string claimant, Env* env = Env::Default());
    ~ClaimKeeper();
    ClaimKeeper(const ClaimKeeper&) = delete;
    ClaimKeeper& operator=(const ClaimKeeper&) = delete;

    void start();
    void renewNow();
    void stop();
    // Renewals that reached the server so far.
    int renewals() const;

private:
    void run();
    // Waits for the next turn; false when asked to stop.
    bool waitForTurn();
    bool renewOnce(KroMy_DBUtils& db);

    const std::string connectionStringPath_;
    const std::string claimant_;
    Env* env_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool renewSoon_ = false;
    int renewals_ = 0;
    std::thread thread_;
};
