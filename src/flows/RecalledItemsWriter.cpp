#include "flows/RecalledItemsWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "core/SuiteText.h"
#include "db/KroDBUtils.h"
#include "db/KroQueryBase.h"
#include "db/KroTableCatalog.h"
#include "db/KroTransaction.h"
#include "flows/BlockClaims.h"
#include "flows/DocumentRange.h"
#include "flows/FlowListener.h"
#include "platform/MySqlDataSet.h"
#include "records/KroTrack.h"

namespace {

using Catalog = KroTableCatalog;

constexpr int kUtility = -1;
constexpr const char* kWriteError = "ERRORE DURANTE LA SCRITTURA DELL'USCITA";
constexpr const char* kPocketAliases[] = {"SRT_T1", "SRT_T2", "SRT_T3", "SRT_T4"};
constexpr const char* kPocketColumns[] = {"T1", "T2", "T3", "T4"};

}  // namespace

RecalledItemsWriter::RecalledItemsWriter(KroDBUtils& dbUtils, FlowListener& listener, Env* env)
    : dbUtils_(dbUtils), listener_(listener), env_(env) {}

RecalledItemsWriter::Result RecalledItemsWriter::write(KroTrack& track, const DocumentRange& range,
                                                       const DocumentCounts& counts,
                                                       int blockNumber) {
    Result result;
    KroQueryBase* dataSet = dbUtils_.query(kDocumentDataSet);
    if (!range.check(dbUtils_, listener_) || dataSet == nullptr ||
        dataSet->component() == nullptr) {
        track.discard();
        return result;
    }
    // A staged file waits under its staging name until its block is logged.
    track.setHoldOnClose(true);
    result.outcome = writeFile(track, *dataSet->component(), range, counts, result.records);
    if (result.outcome == Outcome::kWritten) {
        listener_.progress(result.records, result.records);
        recordBlock(track, range, counts, blockNumber, result);
    }
    track.setHoldOnClose(false);
    return result;
}

RecalledItemsWriter::Outcome RecalledItemsWriter::writeFile(KroTrack& track, MySqlDataSet& rows,
                                                            const DocumentRange& range,
                                                            const DocumentCounts& counts,
                                                            int& records) {
    listener_.statusText("Estrazione dati dal database (Attendere...)");
    rows.setStreaming(true);
    // No transaction of its own: committing it would end the reading.
    if (!dbUtils_.run(range.fill(Catalog::kRecalledFlowDocuments, dbUtils_), KroQueryBase::kOpen,
                      true, kDocumentDataSet, false)) {
        rows.setStreaming(false);
        track.discard();
        return Outcome::kQueryFailed;
    }
    listener_.statusText("Output della procedura");
    listener_.statusText("Scrittura del file di output");
    std::vector<std::string> problems;
    Outcome outcome = writeRecords(track, rows, counts.totDoc, records, problems);
    // The reading ends before the operator is told anything: a server left
    // waiting on a box for long would drop the connection.
    rows.setStreaming(false);
    if (outcome == Outcome::kWritten) {
        track.close();
    } else {
        track.discard();  // never a flow cut short for the sorter
    }
    if (outcome == Outcome::kWritten && track.status().test(KroFile::kIoErrorBit)) {
        problems.push_back(kWriteError);
        outcome = Outcome::kFileFailed;
    }
    for (const std::string& problem : problems) {
        listener_.error(problem);
    }
    return outcome;
}

void RecalledItemsWriter::recordBlock(KroTrack& track, const DocumentRange& range,
                                      const DocumentCounts& counts, int blockNumber,
                                      Result& result) {
    std::string refusal;
    if (!logBlock(range, counts, blockNumber, result.records, refusal)) {
        track.discard();  // never a flow file for a block that is not logged
        result.outcome = Outcome::kLogFailed;
        tellFailure(
            "Il blocco %d non è stato registrato e il file di scarico non è stato "
            "scritto: ripetere lo scarico",
            blockNumber, refusal);
        return;
    }
    result.loggedBlock = blockNumber;
    if (track.holdsStagedFile() && !track.publish()) {
        result.outcome = Outcome::kFileFailed;
        tellFailure(
            "Il blocco %d è registrato ma il file di scarico non ha potuto prendere il "
            "suo nome: ripetere lo scarico",
            blockNumber, "");
        return;
    }
    listener_.statusText("Scarico terminato");
}

// The monitor's line and the operator's box, the cause first when known.
void RecalledItemsWriter::tellFailure(const char* format, int blockNumber,
                                      const std::string& cause) {
    const std::string text = Catalog::fill(format, blockNumber);
    listener_.monitorLine("(E) " + text);
    listener_.error(cause.empty() ? text : cause + "\r\n" + text);
}

RecalledItemsWriter::Outcome RecalledItemsWriter::writeRecords(KroTrack& track, MySqlDataSet& rows,
                                                               int expected, int& records,
                                                               std::vector<std::string>& problems) {
    listener_.progress(0, expected);
    for (rows.first(); !rows.eof();) {
        if (!buildAndWrite(track, rows, problems)) {
            problems.push_back(kWriteError);
            return Outcome::kRecordFailed;
        }
        ++records;
        if (records % kProgressStep == 0) {
            listener_.progress(records, std::max(expected, records));
        }
        if (!rows.next()) {
            problems.push_back(rows.lastError());
            return Outcome::kQueryFailed;
        }
    }
    return Outcome::kWritten;
}

bool RecalledItemsWriter::writeRecord(KroTrack& track, MySqlDataSet& rows) {
    std::vector<std::string> problems;
    const bool written = buildAndWrite(track, rows, problems);
    for (const std::string& problem : problems) {
        listener_.error(problem);
    }
    return written;
}

bool RecalledItemsWriter::buildAndWrite(KroTrack& track, MySqlDataSet& rows,
                                        std::vector<std::string>& problems) {
    try {
        track.selectByName(kRecordName);
        track.activeRecord().fieldByAliasOrThrow("SRT_KEY")->setValue(
            suitetext::trimmed(rows.fieldByName("Serial").asString()));
        for (int pass = 0; pass < 4; ++pass) {
            const int64_t pocket = rows.fieldByName(kPocketColumns[pass]).asInteger();
            track.activeRecord()
                .fieldByAliasOrThrow(kPocketAliases[pass])
                ->setValue(suitetext::twoDigits(pocket));
        }
    } catch (const std::runtime_error& layoutError) {
        problems.push_back(layoutError.what());
        return false;
    }
    return track.writeActive(-1);
}

// One transaction, run again after a conflict with another workstation's:
// the turn taken, the claim ended, the batch stamped, the log row written
// with the block's own number, its dossier numbers filled; committed only
// when the documents stamped are the records of the file.
bool RecalledItemsWriter::logBlock(const DocumentRange& range, const DocumentCounts& counts,
                                   int blockNumber, int records, std::string& refusal) {
    const std::string from = range.quotedFrom(dbUtils_);
    const std::string to = range.quotedTo(dbUtils_);
    const std::string& table = range.docTable();
    KroTransaction unit(dbUtils_, env_, KroTransaction::Failures::kQuiet);
    const bool logged = unit.run([&](KroTransaction& tx) {
        refusal.clear();
        return tx.execute(Catalog::kTakeTurn) && endClaim(tx, blockNumber, refusal) &&
               tx.execute(Catalog::fill(Catalog::kMarkBatch, table, blockNumber,
                                        range.quotedTypeCode(dbUtils_), from, to)) &&
               writeLogRow(tx, range, counts, blockNumber, refusal) &&
               tx.execute(Catalog::fill(Catalog::kFillFirstDossier, table)) &&
               tx.execute(Catalog::fill(Catalog::kFillLastDossier, table)) &&
               checkStamps(tx, range, blockNumber, records, refusal);
    });
    if (!logged && unit.failed()) {
        refusal = unit.errorText();
    }
    return logged;
}

bool RecalledItemsWriter::endClaim(KroTransaction& tx, int blockNumber, std::string& refusal) {
    if (claims_ == nullptr) {
        return true;
    }
    if (!tx.execute(claims_->releaseStatement(blockNumber))) {
        return false;
    }
    if (tx.rowsAffected() != 1) {
        refusal = Catalog::fill(
            "La prenotazione del blocco %d di questa postazione non c'è più (scaduta e ripresa "
            "da un'altra postazione)",
            blockNumber);
        return false;
    }
    return true;
}

// The row of the range's first load date is the block's own, extracted
// again; a row of that date under another number is another block.
bool RecalledItemsWriter::writeLogRow(KroTransaction& tx, const DocumentRange& range,
                                      const DocumentCounts& counts, int blockNumber,
                                      std::string& refusal) {
    const std::string from = range.quotedFrom(dbUtils_);
    const std::string to = range.quotedTo(dbUtils_);
    if (!tx.query(Catalog::fill(Catalog::kBlockOfLoadDateLocked, from))) {
        return false;
    }
    MySqlDataSet* rows = tx.rows();
    const bool found = rows != nullptr && rows->recordCount() > 0;
    const int progr = found ? static_cast<int>(rows->fieldByName("Progr").asInteger()) : 0;
    if (found && progr != blockNumber) {
        refusal = Catalog::fill(
            "Le date di carico dal %s sono già registrate come blocco %d: il file e il lotto "
            "avrebbero il numero %d",
            range.from(), progr, blockNumber);
        return false;
    }
    return tx.execute(found ? Catalog::fill(Catalog::kUpdateBlock, from, to, counts.startDoc,
                                            counts.endDoc, counts.dossiers, counts.totDoc, progr)
                            : Catalog::fill(Catalog::kInsertClaimedBlock, blockNumber, from, to,
                                            counts.startDoc, counts.endDoc, counts.dossiers,
                                            counts.totDoc));
}

// Documents loaded into the range after the file was written would carry a
// batch whose file does not hold them.
bool RecalledItemsWriter::checkStamps(KroTransaction& tx, const DocumentRange& range,
                                      int blockNumber, int records, std::string& refusal) {
    if (!tx.query(Catalog::fill(Catalog::kStampedDocuments, range.docTable(),
                                range.quotedTypeCode(dbUtils_), range.quotedFrom(dbUtils_),
                                range.quotedTo(dbUtils_), blockNumber))) {
        return false;
    }
    const int stamped = static_cast<int>(tx.rows()->fieldByName("Stamped").asInteger());
    if (stamped != records) {
        refusal = Catalog::fill(
            "Il file di scarico ha %d documenti ma il periodo ne ha ora %d: il blocco %d non è "
            "stato registrato",
            records, stamped, blockNumber);
        return false;
    }
    return true;
}
