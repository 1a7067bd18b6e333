/*
 * Runs the statements of the pocket step through the gateway. fillSerials and countDocuments are
 * single statements. assignPockets wraps one assignment statement in a KroTransaction, which is
 * rerun on conflict and ends with the optional guard. Each failure of assignPockets goes through
 * undo, which rolls back and tells the listener.
 */
#include "flows/PocketAssignment.h"

#include <algorithm>
#include <cstdint>

#include "db/KroDBUtils.h"
#include "db/KroQueryBase.h"
#include "db/KroTableCatalog.h"
#include "db/KroTransaction.h"
#include "flows/DocumentRange.h"
#include "flows/FlowListener.h"
#include "platform/MySqlDataSet.h"

namespace {

using Catalog = KroTableCatalog;

constexpr int kUtility = -1;

// A null data set reads as 0, so countDocuments then reports no dossiers.
int asInt(MySqlDataSet* dataSet, const char* name) {
    return dataSet != nullptr ? static_cast<int>(dataSet->fieldByName(name).asInteger()) : 0;
}

void closeFigures(MySqlDataSet* figures) {
    if (figures != nullptr) {
        figures->close();
    }
}

}  // namespace

PocketAssignment::PocketAssignment(KroDBUtils& dbUtils, FlowListener& listener, Env* env)
    : dbUtils_(dbUtils), listener_(listener), env_(env) {}

int PocketAssignment::fillSerials(const std::string& docTable) {
    // A table name refused here runs no statement and returns -1, just as a failed statement does.
    if (!dbUtils_.checkIdentifier(docTable)) {
        return -1;
    }
    if (!dbUtils_.run(Catalog::fill(Catalog::kFillSerials, docTable), KroQueryBase::kExecute, true,
                      kUtility, true)) {
        return -1;
    }
    // The rows the statement touched are the documents given a serial; 0 adds no monitor line.
    const int filled = dbUtils_.query(kUtility)->resultCount();
    if (filled > 0) {
        listener_.monitorLine(Catalog::fill("Sono stati attribuiti %d serial=Num_Effetto", filled));
    }
    return filled;
}

bool PocketAssignment::countDocuments(const DocumentRange& range, DocumentCounts& counts) {
    if (!range.check(dbUtils_, listener_)) {
        return false;
    }
    // A statement that failed has shown why: it did not find "no dossiers".
    if (!dbUtils_.run(range.fill(Catalog::kDossierFigures, dbUtils_), KroQueryBase::kOpen, true,
                      kUtility, true)) {
        return false;
    }
    MySqlDataSet* figures = dbUtils_.currentDataSet();
    const int dossiers = asInt(figures, "Dossiers");
    if (dossiers < 1) {
        closeFigures(figures);
        listener_.error("Nessuna pratica estratta");
        return false;
    }
    // The counts are filled only once a dossier is found; when totDoc is 0 they stay filled even
    // though false is returned.
    counts.dossiers = dossiers;
    counts.totDoc = asInt(figures, "TotDoc");
    counts.startDoc = asInt(figures, "StartDoc");
    counts.endDoc = asInt(figures, "EndDoc");
    closeFigures(figures);
    if (counts.totDoc == 0) {
        listener_.error("Non ci sono effetti da selezionare");
        return false;
    }
    return true;
}

// The assignment (clearing included) is one unit, run again from the start
// when another workstation's transaction got in its way (a deadlock, a
// conflict on a cluster).
int PocketAssignment::assignPockets(const DocumentRange& range, int startDoc, int lastPocket) {
    listener_.statusText("Cancellazione vecchie assegnazioni");
    if (!range.check(dbUtils_, listener_)) {
        return -1;
    }
    // Pockets run from kFirstPocket (2) to lastPocket, so a cycle holds lastPocket - 1 pockets:
    // lastPocket 10 gives 9, and lastPocket 1 or 2 still gives 1.
    const int cycle = std::max(lastPocket - 1, 1);
    const std::string typeCode = range.quotedTypeCode(dbUtils_);
    const std::string from = range.quotedFrom(dbUtils_);
    const std::string to = range.quotedTo(dbUtils_);
    const std::string assign =
        Catalog::fill(Catalog::kAssignPockets, range.docTable(), cycle, startDoc, range.docTable(),
                      typeCode, from, to, typeCode, from, to);
    std::string refusal;
    bool told = false;
    int assigned = 0;
    KroTransaction unit(dbUtils_, env_);
    const bool done = unit.run([&](KroTransaction& tx) {
        // The step's messages are shown on the first attempt only, not again each time
        // KroTransaction reruns the body.
        if (!told) {
            told = true;
            listener_.monitorLine(
                "Passi di selezione necessari: UNO!\r\nSvuota sempre le caselle man mano che si "
                "riempiono!!!");
            listener_.statusText(
                "Assegnazione tasche  (Attendere! può richiedere un tempo anche lungo)...");
        }
        if (!tx.execute(assign)) {
            return false;
        }
        // The documents given a pocket, also those whose pocket stayed the
        // same; a server that does not say found those it changed.
        const int64_t found = tx.rowsMatched();
        assigned = found >= 0 ? static_cast<int>(found) : tx.rowsAffected();
        // Cleared on each attempt, so a guard's refusal from an earlier, rerun attempt is not
        // reported for a later failure of another kind.
        refusal.clear();
        // The guard runs after the assignment, inside the same transaction; false there makes
        // run() fail and the assignment is undone. No guard set always passes.
        return !guard_ || guard_(tx, refusal);
    });
    if (!done) {
        // An empty refusal means the statement or the commit failed rather than the guard.
        return undo(refusal.empty() ? "Errore nella query di ingresso n .1" : refusal.c_str());
    }
    listener_.progress(assigned, assigned);
    return assigned;
}

int PocketAssignment::undo(const char* message) {
    // A server that went away has rolled back already; the call then fails
    // quietly.
    dbUtils_.rollback();
    listener_.error(message);
    listener_.monitorLine(
        "(E) Assegnazione tasche annullata: le caselle del periodo sono rimaste quelle di prima");
    return -1;
}
