/*
 * Runs the keeper's background thread. start() spawns run(), which opens its own gateway on a box
 * that shows nothing and then alternates waitForTurn() and renewOnce() until stop() sets stopping_
 * and joins. The flags stopping_ and renewSoon_ and the count renewals_ are shared with the
 * caller's thread under mutex_, and wake_ cuts a wait short.
 */
#include "flows/ClaimKeeper.h"

#include <chrono>
#include <stdexcept>

#include "db/KroMy_DBUtils.h"
#include "db/KroQueryBase.h"
#include "db/KroTableCatalog.h"
#include "flows/BlockClaims.h"
#include "platform/ModalMessageBox.h"

namespace {

constexpr int kUtility = -1;

// The keeper works unseen: a failure only means trying again next turn.
class SilentBox : public ModalMessageBox {
public:
    int show(const std::u16string&, const std::u16string&, int) override { return 0; }
};

}  // namespace

ClaimKeeper::ClaimKeeper(std::string connectionStringPath, std::string claimant, Env* env)
    : connectionStringPath_(std::move(connectionStringPath)),
      claimant_(std::move(claimant)),
      env_(env) {}

ClaimKeeper::~ClaimKeeper() {
    stop();
}

void ClaimKeeper::start() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (thread_.joinable()) {
        return;
    }
    // Reset so that a start() after stop() runs again; renewSoon_ makes the first turn renew at
    // once instead of after kRenewSeconds.
    stopping_ = false;
    renewSoon_ = true;
    thread_ = std::thread([this] { run(); });
}

void ClaimKeeper::renewNow() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        renewSoon_ = true;
    }
    wake_.notify_all();
}

void ClaimKeeper::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // A keeper never started, or already stopped, has no thread to join.
    if (thread_.joinable()) {
        thread_.join();
    }
}

int ClaimKeeper::renewals() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return renewals_;
}

void ClaimKeeper::run() {
    SilentBox box;
    KroMy_DBUtils db(box, 0, 0, env_);
    // A connection string that cannot be loaded ends the thread at once: no claim is renewed and
    // renewals() stays 0.
    if (!db.loadConnectionString(connectionStringPath_)) {
        return;
    }
    while (waitForTurn()) {
        if (renewOnce(db)) {
            std::lock_guard<std::mutex> lock(mutex_);
            ++renewals_;
        }
    }
    db.connect(false);
}

bool ClaimKeeper::waitForTurn() {
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait_for(lock, std::chrono::seconds(BlockClaims::kRenewSeconds),
                   [this] { return stopping_ || renewSoon_; });
    // Cleared whether the wait timed out or was woken, so one renewNow() gives one early renewal;
    // a timeout is a turn too.
    renewSoon_ = false;
    return !stopping_;
}

bool ClaimKeeper::renewOnce(KroMy_DBUtils& db) {
    if (!db.connected()) {
        try {
            db.connect(true);
        } catch (const std::runtime_error&) {
            return false;
        }
    }
    const std::string sql =
        KroTableCatalog::fill(KroTableCatalog::kRenewClaims, db.escapeLiteral(claimant_));
    if (db.run(sql, KroQueryBase::kExecute, false, kUtility, false)) {
        return true;
    }
    // After a failed statement, connect(false) leaves connected() false, so the next turn connects
    // afresh.
    db.connect(false);
    return false;
}
