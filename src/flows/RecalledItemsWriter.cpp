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
#include "platform/MySqlField.h"
#include "records/KroRecord.h"
#include "records/KroTrack.h"

namespace {

using Catalog = KroTableCatalog;

constexpr const char* kWriteError = "ERRORE DURANTE LA SCRITTURA DELL'USCITA";
constexpr const char* kPocketAliases[] = {"SRT_T1", "SRT_T2", "SRT_T3", "SRT_T4"};
constexpr const char* kPocketColumns[] = {"T1", "T2", "T3", "T4"};

}  // namespace

RecalledItemsWriter::RecalledItemsWriter(KroDBUtils& dbUtils, FlowListener& listener, Env* env)
    : dbUtils_(dbUtils), listener_(listener), env_(env) {}

RecalledItemsWriter::Outcome RecalledItemsWriter::writeFile(KroTrack& track,
                                                            const DocumentRange& range,
                                                            const DocumentCounts& counts,
                                                            int& records) {
    KroQueryBase* dataSet = dbUtils_.query(kDocumentDataSet);
    if (!range.check(dbUtils_, listener_) || dataSet == nullptr ||
        dataSet->component() == nullptr) {
        track.discard();
        return Outcome::kRefused;
    }
    MySqlDataSet& rows = *dataSet->component();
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
    // A server gone is its caller's to tell, or to work around on another.
    if (outcome == Outcome::kQueryFailed && dbUtils_.connectionLost()) {
        return Outcome::kServerGone;
    }
    for (const std::string& problem : problems) {
        listener_.error(problem);
    }
    return outcome;
}

RecalledItemsWriter::Outcome RecalledItemsWriter::writeRecords(KroTrack& track, MySqlDataSet& rows,
                                                               int expected, int& records,
                                                               std::vector<std::string>& problems) {
    listener_.progress(0, expected);
    Slots slots;
    for (rows.first(); !rows.eof();) {
        if (!buildAndWrite(track, rows, slots, problems)) {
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
    Slots slots;
    const bool written = buildAndWrite(track, rows, slots, problems);
    for (const std::string& problem : problems) {
        listener_.error(problem);
    }
    return written;
}

// The columns and fields are found by name for the first record only: a
// file of a million records would otherwise spend more time looking them up
// than writing them.
bool RecalledItemsWriter::buildAndWrite(KroTrack& track, MySqlDataSet& rows, Slots& slots,
                                        std::vector<std::string>& problems) {
    try {
        track.selectByName(kRecordName);
        if (slots.key == nullptr) {
            slots.find(track.activeRecord(), rows);
        }
        slots.key->setValue(suitetext::trimmed(slots.serial->asString()));
        for (int pass = 0; pass < 4; ++pass) {
            slots.pockets[pass]->setValue(suitetext::twoDigits(slots.columns[pass]->asInteger()));
        }
    } catch (const std::runtime_error& layoutError) {
        problems.push_back(layoutError.what());
        return false;
    }
    return track.writeActive(-1);
}

void RecalledItemsWriter::Slots::find(KroRecord& record, MySqlDataSet& rows) {
    KroField* foundKey = record.fieldByAliasOrThrow("SRT_KEY");
    KroField* foundPockets[4];
    for (int pass = 0; pass < 4; ++pass) {
        foundPockets[pass] = record.fieldByAliasOrThrow(kPocketAliases[pass]);
    }
    serial = &rows.fieldByName("Serial");
    for (int pass = 0; pass < 4; ++pass) {
        columns[pass] = &rows.fieldByName(kPocketColumns[pass]);
        pockets[pass] = foundPockets[pass];
    }
    key = foundKey;
}

// One transaction, run again after a conflict with another program's: the
// batch stamped and checked against the file's records, the log row written
// with the block's own number, its dossier numbers filled; then, as its last
// statements, the turn taken and the claim marked logged. The turn is held
// only for those two, so other programs' claims never wait for the stamping.
RecalledItemsWriter::LogResult RecalledItemsWriter::logBlock(const DocumentRange& range,
                                                             const DocumentCounts& counts,
                                                             int blockNumber, int records) {
    const std::string from = range.quotedFrom(dbUtils_);
    const std::string to = range.quotedTo(dbUtils_);
    const std::string& table = range.docTable();
    LogResult result;
    KroTransaction unit(dbUtils_, env_, KroTransaction::Failures::kQuiet);
    result.logged = unit.run([&](KroTransaction& tx) {
        result.refusal.clear();
        return tx.execute(Catalog::fill(Catalog::kMarkBatch, table, blockNumber,
                                        range.quotedTypeCode(dbUtils_), from, to)) &&
               checkStamps(tx, range, blockNumber, records, tx.rowsMatched(), result.refusal) &&
               writeLogRow(tx, range, counts, blockNumber, result) &&
               tx.execute(Catalog::fill(Catalog::kFillDossiers, table, table)) &&
               tx.execute(Catalog::kTakeTurn) && endClaim(tx, blockNumber, result.refusal);
    });
    result.unanswered = !result.logged && unit.commitUnanswered();
    if (!result.logged && unit.failed()) {
        result.refusal = unit.errorText();
    }
    return result;
}

bool RecalledItemsWriter::endClaim(KroTransaction& tx, int blockNumber, std::string& refusal) {
    return claims_ == nullptr || claims_->markLogged(tx, blockNumber, refusal);
}

// The row of the range's first load date is the block's own, extracted
// again; a row of that date under another number is another block.
bool RecalledItemsWriter::writeLogRow(KroTransaction& tx, const DocumentRange& range,
                                      const DocumentCounts& counts, int blockNumber,
                                      LogResult& result) {
    const std::string from = range.quotedFrom(dbUtils_);
    const std::string to = range.quotedTo(dbUtils_);
    if (!tx.query(Catalog::fill(Catalog::kBlockOfLoadDateLocked, from))) {
        return false;
    }
    MySqlDataSet* rows = tx.rows();
    const bool found = rows != nullptr && rows->recordCount() > 0;
    const int progr = found ? static_cast<int>(rows->fieldByName("Progr").asInteger()) : 0;
    result.extractedAgain = found;
    if (found && progr != blockNumber) {
        result.refusal = Catalog::fill(
            "Le date di carico dal %s sono già registrate come blocco %d: il file e il lotto "
            "avrebbero il numero %d",
            range.from(), progr, blockNumber);
        return false;
    }
    if (found && !tx.execute(Catalog::fill(Catalog::kUnmarkLeftOut, range.docTable(), blockNumber,
                                           range.quotedTypeCode(dbUtils_), from, to))) {
        return false;
    }
    return tx.execute(found ? Catalog::fill(Catalog::kUpdateBlock, from, to, counts.startDoc,
                                            counts.endDoc, counts.dossiers, counts.totDoc, progr)
                            : Catalog::fill(Catalog::kInsertClaimedBlock, blockNumber, from, to,
                                            counts.startDoc, counts.endDoc, counts.dossiers,
                                            counts.totDoc));
}

// Documents loaded into the range after the file was written would carry a
// batch whose file does not hold them. The stamping's rows found are the
// stamped documents of the range; a server that does not say is asked.
bool RecalledItemsWriter::checkStamps(KroTransaction& tx, const DocumentRange& range,
                                      int blockNumber, int records, int64_t stampedByStatement,
                                      std::string& refusal) {
    int64_t stamped = stampedByStatement;
    if (stamped < 0) {
        if (!tx.query(Catalog::fill(Catalog::kStampedDocuments, range.docTable(),
                                    range.quotedTypeCode(dbUtils_), range.quotedFrom(dbUtils_),
                                    range.quotedTo(dbUtils_), blockNumber))) {
            return false;
        }
        stamped = tx.rows()->fieldByName("Stamped").asInteger();
    }
    if (stamped != records) {
        refusal = Catalog::fill(
            "Il file di scarico ha %d documenti ma il periodo ne ha ora %d: il blocco %d non è "
            "stato registrato",
            records, static_cast<int>(stamped), blockNumber);
        return false;
    }
    return true;
}
