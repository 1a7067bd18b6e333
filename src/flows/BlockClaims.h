// BlockClaims coordinates the programs that extract blocks from one vault
// database at the same time: on several workstations, several processes of
// one workstation (a terminal server, two batch runs from one suite home),
// on one server or on a Galera cluster. Before an extraction changes
// anything (the pockets of its range) it claims its block: a row of
// OrvaxClaims that holds the block number, the document table, type code
// and load dates, the running program that claims (its claimant, made at
// random for each program) and its workstation, the name the others are
// told. The claim makes the number of a block, the name of its flow file,
// the batch stamped on its documents and the Progr of its log row one
// number that no other extraction gets:
//
//   BlockClaims claims(dbUtils, listener, claimant, workstation);
//   BlockClaims::prepareTables(dbUtils);                 // at connect
//   BlockClaims::Claim claim = claims.claim(range, proposed);  // before the pockets
//   if (!claim.ok()) return false;                       // told already
//   ... claims.renew(range, claim.block) before the file is written,
//   ... claims.markLogged(tx, block, refusal) as the log's transaction ends,
//   claims.release(block);                               // the file in place
//
// The number: the block already logged for the range's first load date (the
// same block extracted again); otherwise the number proposed when nobody
// uses it, else the log's rows plus one, moved up past every number logged
// or claimed. A claim is refused, before anything changes, when another
// program's live claim on the same document table and type code has load
// dates that overlap the range (or holds the logged block itself); the
// operator is told which workstation and which dates. Other programs'
// claims on the same job that do not overlap are told too (a warning).
//
// Whether a claimant lives: its claim names the connection that keeps it
// (ClaimKeeper's); a program on the same server sees whether that
// connection is still there, so the claim of a program that died is
// dropped at once. A program on another node of a cluster cannot see it:
// it waits, telling the operator, until the claim is renewed (its owner
// lives: refused) or lapses (kLeaseSeconds without renewal: dropped), at
// most kLeaseSeconds plus kRenewSeconds.
//
// A program has one claim at a time: claiming again replaces its earlier
// one. Once its block is logged a claim is marked Logged until the flow file
// is in place; such a claim is never dropped for its age, so that what a
// crash left can be settled (BlockLifecycle).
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
    static constexpr int kLeaseSeconds = 30;
    static constexpr int kRenewSeconds = 5;

    // Another program's claim.
    struct Holder {
        enum class Life { kAlive, kDead, kUnknown };
        int block = 0;
        std::string docTable;
        std::string typeCode;
        std::string from;  // "AAAA-MM-GG"
        std::string to;
        std::string workstation;
        std::string claimant;
        std::string renewedAt;
        bool logged = false;
        Life life = Life::kUnknown;
    };

    struct Claim {
        enum class Outcome { kClaimed, kBusy, kFailed };
        Outcome outcome = Outcome::kFailed;
        int block = 0;
        bool ok() const { return outcome == Outcome::kClaimed; }
    };

    BlockClaims(KroDBUtils& dbUtils, FlowListener& listener, std::string claimant,
                std::string workstation, Env* env = Env::Default());

    // The two tables, made when missing (several programs may do it at
    // once), and the claimant's columns added to a table made by an earlier
    // version. False, with the gateway's message shown, when they cannot be.
    static bool prepareTables(KroDBUtils& dbUtils);

    // Claims the range's block (see above). proposed is the number the
    // operator was shown: it is kept when nobody uses it; when the claim
    // takes another one, a monitor line says which and why.
    Claim claim(const DocumentRange& range, int proposed);

    // True when this program still holds its claim of the block for the
    // range (same job and dates, not logged), renewed now. False, the
    // operator told why, when it lapsed, was taken or the dates changed.
    bool renew(const DocumentRange& range, int block);
    // The same check inside a transaction of the caller's (the pocket
    // assignment's), with the row locked until it ends; refusal set when
    // the claim is gone.
    bool checkHeld(KroTransaction& tx, const DocumentRange& range, int block,
                   std::string& refusal) const;
    // In the log's transaction, its last statement: the claim marked
    // Logged; refused (refusal set) when it no longer stands.
    bool markLogged(KroTransaction& tx, int block, std::string& refusal) const;

    // Ends this program's claim of the block (its file is in place).
    void release(int block);
    // Ends all of this program's claims (the operator left the job) but a
    // logged one whose file could not be put in place: what settles that
    // file later needs it.
    void releaseAll();

    const std::string& claimant() const { return claimant_; }
    const std::string& workstation() const { return workstation_; }

    // How a workstation is named to the others: its station code and number
    // of the user data, and its host.
    static std::string workstationName(const std::string& stationCode, int stationNumber,
                                       const std::string& host);
    // A new claimant's name: random, different for every program started.
    static std::string newClaimant();

private:
    struct Decision {
        Claim::Outcome outcome = Claim::Outcome::kFailed;
        int block = 0;
        std::vector<Holder> sameJob;  // others' claims on the range's job
        std::optional<Holder> conflict;
    };

    bool decide(KroTransaction& tx, const DocumentRange& range, int proposed, Decision& decision);
    bool readHolders(KroTransaction& tx, std::vector<Holder>& holders);
    bool learnLife(KroTransaction& tx, Holder& holder, bool visible, long long session);
    bool dropDead(KroTransaction& tx, std::vector<Holder>& holders, int block);
    bool readLoggedBlocks(KroTransaction& tx, const std::string& from, std::vector<int>& blocks,
                          int& blockOfDate);
    static bool inUse(int number, const std::vector<int>& logged,
                      const std::vector<Holder>& holders);
    static int firstFreeNumber(int from, const std::vector<int>& logged,
                               const std::vector<Holder>& holders);
    bool takeClaim(KroTransaction& tx, const DocumentRange& range, int block);
    // Whether to try again after a refusal by a claim whose owner may be
    // dead: waited tells the seconds waited so far.
    bool waitForLapse(const Holder& holder, int& waited, std::string& renewedAt);
    void tellBusy(const Holder& holder, const DocumentRange& range);
    void tellOthers(const Decision& decision, int proposed);
    std::string quotedClaimant() const;

    KroDBUtils& dbUtils_;
    FlowListener& listener_;
    std::string claimant_;
    std::string workstation_;
    Env* env_;
};
