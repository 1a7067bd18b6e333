// KroTransaction runs a unit of statements as one transaction, and runs it
// again from the start when the server gives it up for a conflict with
// another workstation's: a deadlock on one server, a certification failure
// on a Galera cluster (both error 1213, the cluster's at the commit), a lock
// wait that timed out (1205). Those are not failures of the statements but
// of their timing; any other error ends the unit at once.
//
//   KroTransaction unit(dbUtils, env);
//   const bool done = unit.run([&](KroTransaction& tx) {
//       return tx.execute(sqlOne) && tx.query(sqlTwo) && tx.rows()->recordCount() == 1;
//   });
//   if (!done && unit.failed()) show(unit.errorText());
//
// The body runs the statements through execute() and query(), in the
// gateway's utility data set, and answers whether to commit; it must be
// safe to run more than once (read what it decides on inside the unit). A
// body that answers false rolls the unit back without an error (aborted).
// A statement that fails for good (not a conflict, or the last attempt's) is
// shown by the gateway as its own failures are, unless the unit is made
// quiet; a quiet unit's caller tells the operator errorText().
//
// A connection lost before the COMMIT was sent rolled the unit back on the
// server: the unit runs again from its start on the next server of the
// connection string that answers (KroDBUtils::reconnect). One lost after
// the COMMIT went is the caller's to settle (commitUnanswered()).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Env.h"

class KroDBUtils;
class MySqlDataSet;

class KroTransaction {
public:
    static constexpr int kAttempts = 6;
    // Units run again on another server after their connection was lost.
    static constexpr int kReconnections = 3;
    static constexpr unsigned int kDeadlock = 1213;
    static constexpr unsigned int kLockWaitTimeout = 1205;

    enum class Failures { kShown, kQuiet };

    KroTransaction(KroDBUtils& dbUtils, Env* env = Env::Default(),
                   Failures failures = Failures::kShown);

    // True when the body answered true and the unit was committed.
    bool run(const std::function<bool(KroTransaction&)>& body);

    // A statement that changes rows; rowsAffected() tells how many.
    bool execute(const std::string& sql);
    // A statement that returns rows, open in rows().
    bool query(const std::string& sql);
    MySqlDataSet* rows() const;
    int rowsAffected() const;
    // The rows the last UPDATE found, whether it changed them or not.
    int64_t rowsMatched() const;

    // After run(): whether a statement failed (as opposed to the body
    // declining), its message, and the attempts made.
    bool failed() const { return failed_; }
    const std::string& errorText() const { return errorText_; }
    unsigned int errorCode() const { return errorCode_; }
    int attempts() const { return attempts_; }
    // After run(): the last attempt's COMMIT was sent and the connection
    // went before its answer came back, so whether the server committed is
    // not known here (the caller finds out on a new connection).
    bool commitUnanswered() const { return commitUnanswered_; }

    static bool isConflict(unsigned int code) {
        return code == kDeadlock || code == kLockWaitTimeout;
    }
    // The client's errors of a connection that went: gone, lost during the
    // statement, or lost while reading the answer's first packet.
    static bool isConnectionLost(unsigned int code) {
        return code == 2006 || code == 2013 || code == 2055;
    }

private:
    bool statement(const std::string& sql, int mode);
    bool runAttempts(const std::function<bool(KroTransaction&)>& body);
    bool attempt(const std::function<bool(KroTransaction&)>& body);
    // Milliseconds to wait before an attempt: longer each time, and
    // different from one workstation to another so that two in conflict do
    // not meet again.
    static int pauseBefore(int attempt);
    void rollback();

    KroDBUtils& dbUtils_;
    Env* env_;
    Failures failures_;
    bool failed_ = false;
    std::string errorText_;
    unsigned int errorCode_ = 0;
    int attempts_ = 0;
    bool commitUnanswered_ = false;
};
