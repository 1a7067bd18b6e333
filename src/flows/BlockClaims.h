// BlockClaims coordinates the workstations that extract blocks from one
// vault database at the same time, on one server or on a Galera cluster.
// Before an extraction changes anything (the pockets of its range) it
// claims its block: a row of OrvaxClaims that holds the block number, the
// document table, type code and load dates, and the workstation. The claim
// is what makes the number of a block, the name of its flow file, the batch
// stamped on its documents and the Progr of its log row one number that no
// other extraction gets:
//
//   BlockClaims claims(dbUtils, listener, workstation);
//   BlockClaims::prepareTables(dbUtils);                     // at connect
//   BlockClaims::Claim claim = claims.claim(range);          // before the pockets
//   if (!claim.ok()) return false;                           // told already
//   ... write OrvaxBlocco_<claim.block>, then in the log's transaction:
//   tx.execute(claims.releaseStatement(claim.block));        // must remove 1 row
//
// The number: the block already logged for the range's first load date (the
// same block extracted again); otherwise the number proposed when nobody
// uses it, else the log's rows plus one, moved up past every number logged
// or claimed by another workstation. A claim is
// refused, before anything changes, when another workstation's live claim on
// the same document table and type code has load dates that overlap the
// range (or holds the logged block itself); the operator is told which
// workstation and which dates. Other workstations' claims on the same job
// that do not overlap are told too (a warning), with the number taken.
//
// A workstation has one claim at a time: claiming again (the step run
// again, the writing step renewing it, the program started again after a
// crash) replaces its earlier one. A claim not renewed for kLeaseSeconds is
// dropped by the next workstation that claims, so one that died in the
// middle never keeps the job locked; its owner, if alive after all, finds
// its claim gone when it logs the block, and the log's transaction refuses.
//
// Every decision takes the turn first (KroTableCatalog::kTakeTurn) and reads
// with locking reads, inside a KroTransaction that runs again after a
// conflict; so two decisions never miss each other, on a cluster neither.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Env.h"

class DocumentRange;
class FlowListener;
class KroDBUtils;
class KroTransaction;

class BlockClaims {
public:
    static constexpr int kLeaseSeconds = 15 * 60;

    // Another workstation's live claim.
    struct Holder {
        int block = 0;
        std::string docTable;
        std::string typeCode;
        std::string from;  // "AAAA-MM-GG"
        std::string to;
        std::string workstation;
    };

    struct Claim {
        enum class Outcome { kClaimed, kBusy, kFailed };
        Outcome outcome = Outcome::kFailed;
        int block = 0;
        bool ok() const { return outcome == Outcome::kClaimed; }
    };

    BlockClaims(KroDBUtils& dbUtils, FlowListener& listener, std::string workstation,
                Env* env = Env::Default());

    // The two tables, made when missing (several workstations may do it at
    // once). False, with the gateway's message shown, when they cannot be.
    static bool prepareTables(KroDBUtils& dbUtils);

    // Claims the range's block (see above). proposed is the number the
    // operator was shown: it is kept when nobody uses it (the writing step
    // renewing the claim keeps its number); when the claim takes another
    // one, a monitor line says which and why. A renewal (the writing step's)
    // tells of the other workstations only when the number moved.
    Claim claim(const DocumentRange& range, int proposed, bool renewal = false);

    // The statement that ends this workstation's claim of the block, for the
    // transaction that logs it; it removes one row while the claim stands.
    std::string releaseStatement(int block) const;
    // Ends this workstation's claims, if any (the operator left the job).
    void releaseAll();

    const std::string& workstation() const { return workstation_; }

    // How a workstation is named to the others: its station code and number
    // of the user data, and its host.
    static std::string workstationName(const std::string& stationCode, int stationNumber,
                                       const std::string& host);

private:
    struct Decision {
        Claim::Outcome outcome = Claim::Outcome::kFailed;
        int block = 0;
        std::vector<Holder> sameJob;  // others' claims on the range's job
        std::optional<Holder> conflict;
    };

    bool decide(KroTransaction& tx, const DocumentRange& range, int proposed, Decision& decision);
    bool readHolders(KroTransaction& tx, std::vector<Holder>& holders);
    bool readLoggedBlocks(KroTransaction& tx, const std::string& from, std::vector<int>& blocks,
                          int& blockOfDate);
    static bool inUse(int number, const std::vector<int>& logged,
                      const std::vector<Holder>& holders);
    static int firstFreeNumber(int from, const std::vector<int>& logged,
                               const std::vector<Holder>& holders);
    void tellBusy(const Holder& holder, const DocumentRange& range);
    void tellOthers(const Decision& decision, int proposed, bool renewal);

    KroDBUtils& dbUtils_;
    FlowListener& listener_;
    std::string workstation_;
    Env* env_;
};
