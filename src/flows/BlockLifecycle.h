// BlockLifecycle owns the whole life of a recalled-items block, from its
// claim to its file in place, so that the number on the flow file's name,
// the Lotto_Pres of its documents and the Progr of its log row are one
// number, and a run reports success only when the three agree:
//
//   BlockLifecycle blocks(dbUtils, workstation);      // one per running program
//   blocks.settleLeftovers(listener, jobFolder, docTable);   // at connect
//   blocks.claim(listener, range, proposed);          // before the pockets
//   pockets.setGuard(blocks.claimGuard(range, block));// the pockets' transaction
//   OpenFlowTrack(layout, track, blocks.stagingTag(range, block));
//   auto result = blocks.write(listener, *track, range, counts, block);
//   blocks.releaseAll();                              // disconnect, close, end of run
//
// write() renews the claim (refused, nothing written, when it lapsed or was
// taken: the operator repeats from the pocket step), writes the file under
// its staging name and syncs it, logs the block (RecalledItemsWriter), and
// only then gives the file its name and syncs the folder: replacing an
// earlier file only when the block is extracted again, never another
// block's file. The claim ends once the file is in place.
//
// A COMMIT whose answer was lost is found out, never guessed: the program
// connects again (once, with the same connection string), ends the old
// connection and reads, with locking reads that wait for a commit still in
// progress, whether its claim is marked logged (or, when the claim went,
// whether the log row and the stamps agree with the file). Logged: the file
// is put in place. Not logged: the file is removed, the operator told. No
// server: the staged file stays and the operator is told that the outcome
// is not known yet and that the next connection settles it.
//
// A crash leaves a staged file "<name>.<AAAAMMGG>-<block>-<claimant>.part".
// settleLeftovers() looks at each one in the job folder whose program is
// gone: a block logged for it is put in place (never over another file), a
// block not logged is removed; a logged block of this workstation whose file
// is nowhere is told with its dates, to be extracted again.
//
// The program's claims are kept alive by a ClaimKeeper while it runs.
#pragma once

#include <memory>
#include <string>

#include "flows/BlockClaims.h"
#include "flows/DocumentCounts.h"
#include "flows/PocketAssignment.h"
#include "flows/RecalledItemsWriter.h"
#include "platform/Env.h"

class ClaimKeeper;
class DocumentRange;
class FlowListener;
class KroMy_DBUtils;
class KroTrack;

class BlockLifecycle {
public:
    enum class Outcome {
        kWritten,     // file in place, block logged, batch stamped
        kClaimLost,   // the claim lapsed or was taken: nothing written
        kNotWritten,  // the file could not be written: nothing logged
        kNotLogged,   // the block is not logged: the file was removed
        kUnknown,     // whether the block is logged is not known yet
        kNotPlaced,   // the block is logged, its file kept under its staging name
    };

    struct Result {
        Outcome outcome = Outcome::kNotWritten;
        int records = 0;
        int loggedBlock = 0;  // 0 when not logged (or not known)
        bool ok() const { return outcome == Outcome::kWritten; }
    };

    // workstation: how the other programs are told of this one.
    BlockLifecycle(KroMy_DBUtils& dbUtils, std::string workstation, Env* env = Env::Default(),
                   std::string claimant = BlockClaims::newClaimant());
    ~BlockLifecycle();
    BlockLifecycle(const BlockLifecycle&) = delete;
    BlockLifecycle& operator=(const BlockLifecycle&) = delete;

    static bool prepareTables(KroDBUtils& dbUtils) { return BlockClaims::prepareTables(dbUtils); }

    BlockClaims::Claim claim(FlowListener& listener, const DocumentRange& range, int proposed);
    PocketAssignment::Guard claimGuard(const DocumentRange& range, int block);
    // The staging tag of the block's file (KroFile::setStagingTag).
    std::string stagingTag(const DocumentRange& range, int block) const;
    Result write(FlowListener& listener, KroTrack& track, const DocumentRange& range,
                 const DocumentCounts& counts, int block);
    void settleLeftovers(FlowListener& listener, const std::string& folder,
                         const std::string& docTable);
    void releaseAll();

    const std::string& claimant() const { return claimant_; }

private:
    struct Staged;
    enum class Known { kLogged, kNotLogged, kUnknown };

    BlockClaims claimsFor(FlowListener& listener);
    RecalledItemsWriter::Outcome writeRecords(FlowListener& listener, RecalledItemsWriter& writer,
                                              KroTrack& track, const DocumentRange& range,
                                              const DocumentCounts& counts, int& records);
    Known findOut(FlowListener& listener, const DocumentRange& range, int block, int records);
    Known readOutcome(const DocumentRange& range, int block, int records);
    void place(FlowListener& listener, KroTrack& track, int block, bool replace, Result& result);
    std::string notPlacedText(KroTrack& track, int block, bool replace);
    bool settleOne(FlowListener& listener, const Staged& staged);
    bool logAgrees(const Staged& staged, std::string& from, std::string& to);
    void tellUnplaced(FlowListener& listener, const std::string& docTable);

    KroMy_DBUtils& dbUtils_;
    std::string workstation_;
    Env* env_;
    std::string claimant_;
    std::unique_ptr<ClaimKeeper> keeper_;
};
