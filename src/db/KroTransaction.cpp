#include "db/KroTransaction.h"

#include <random>

#include "db/KroDBUtils.h"
#include "db/KroQueryBase.h"
#include "platform/MySqlDataSet.h"

namespace {

constexpr int kUtility = -1;
// The pause before another attempt grows with each one, and differs from
// one workstation to another so that two in conflict do not meet again.
constexpr int kFirstPauseMilliseconds = 20;

}  // namespace

KroTransaction::KroTransaction(KroDBUtils& dbUtils, Env* env, Failures failures)
    : dbUtils_(dbUtils), env_(env), failures_(failures) {}

bool KroTransaction::run(const std::function<bool(KroTransaction&)>& body) {
    dbUtils_.setUnitOpen(true);
    const bool done = runAttempts(body);
    dbUtils_.setUnitOpen(false);
    return done;
}

bool KroTransaction::runAttempts(const std::function<bool(KroTransaction&)>& body) {
    int reconnections = 0;
    for (attempts_ = 1;; ++attempts_) {
        failed_ = false;
        commitUnanswered_ = false;
        errorText_.clear();
        errorCode_ = 0;
        if (attempt(body)) {
            return true;
        }
        // A connection lost before the COMMIT went rolled the unit back:
        // it runs again from its start on the next server that answers.
        if (failed_ && isConnectionLost(errorCode_) && !commitUnanswered_ &&
            reconnections < kReconnections && dbUtils_.reconnectsBySelf() && dbUtils_.reconnect()) {
            ++reconnections;
            continue;
        }
        if (!failed_ || !isConflict(errorCode_) || attempts_ >= kAttempts + reconnections ||
            !dbUtils_.connected()) {
            if (failed_ && failures_ == Failures::kShown) {
                dbUtils_.showError(errorText_);
            }
            return false;
        }
        env_->sleepForMilliseconds(pauseBefore(attempts_ - reconnections + 1));
    }
}

int KroTransaction::pauseBefore(int attempt) {
    static thread_local std::minstd_rand spread(std::random_device{}());
    return (kFirstPauseMilliseconds + static_cast<int>(spread() % kFirstPauseMilliseconds)) *
           (attempt - 1);
}

bool KroTransaction::attempt(const std::function<bool(KroTransaction&)>& body) {
    // A transaction left open by a failed statement is not ours to commit.
    if (dbUtils_.inTransaction()) {
        dbUtils_.rollback();
    }
    if (!execute("START TRANSACTION")) {
        return false;
    }
    if (!body(*this)) {
        rollback();
        return false;
    }
    if (!execute("COMMIT")) {
        commitUnanswered_ = isConnectionLost(errorCode_) || !dbUtils_.connected();
        rollback();
        return false;
    }
    return true;
}

bool KroTransaction::execute(const std::string& sql) {
    return statement(sql, KroQueryBase::kExecute);
}

bool KroTransaction::query(const std::string& sql) {
    return statement(sql, KroQueryBase::kOpen);
}

bool KroTransaction::statement(const std::string& sql, int mode) {
    if (dbUtils_.run(sql, mode, false, kUtility, false)) {
        return true;
    }
    failed_ = true;
    errorCode_ = dbUtils_.lastErrorCode();
    errorText_ = dbUtils_.lastErrorText();
    return false;
}

MySqlDataSet* KroTransaction::rows() const {
    return dbUtils_.utilityDataSet();
}

int KroTransaction::rowsAffected() const {
    return dbUtils_.query(kUtility)->resultCount();
}

int64_t KroTransaction::rowsMatched() const {
    const MySqlDataSet* statement = rows();
    return statement != nullptr ? statement->rowsMatched() : -1;
}

void KroTransaction::rollback() {
    // A server that went away has rolled back already; the call then fails
    // quietly.
    dbUtils_.rollback();
}
