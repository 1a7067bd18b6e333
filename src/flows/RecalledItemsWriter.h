// RecalledItemsWriter is the data side of writing the recalled-items flow:
// one "SORTER" record per document of a load-date range, the block logged in
// the extraction log Orvax, and the range's documents stamped with the block
// number as their presentation batch (Lotto_Pres). BlockLifecycle hands
// over the flow's layout and output file (opened by OpenFlowTrack):
//
//   RecalledItemsWriter writer(dbUtils, listener);
//   writer.setClaims(&claims);
//   int records = 0;
//   if (writer.writeFile(*flowTrack, range, counts, records) == Outcome::kWritten)
//       auto logged = writer.logBlock(range, counts, blockNumber, records);
//
// The documents are read from the server one at a time in data set 1 (in the
// order Condizione, Data_carico, Prg, Doc_Prg; only the columns of the
// records), so memory does not grow with the range. Each record: SRT_KEY the
// Serial with its blanks trimmed, SRT_T1 to SRT_T4 the pockets as "%.2d".
//
// The block's life around it (the claim renewed, the file held back under
// its staging name until the block is logged, then put in place, and what
// a lost connection or a crash left settled) is BlockLifecycle's; this
// class writes the records and runs the log's transaction:
//   1. writeFile: every record written and the file closed (synced to the
//      disk); with staged writing and hold-on-close the file is held back;
//   2. logBlock: in one transaction the batch stamped, the documents stamped
//      (the rows the stamping found) checked to be exactly the records
//      written, the log row inserted with the block's number as its Progr
//      (never the server's counter: a Galera cluster steps it by its size) or
//      updated (the same range extracted again: the same Progr, NumPraticaIn
//      and NumPraticaFin kept), its dossier numbers filled when empty, and
//      last the turn taken and the claim marked logged (BlockClaims, when
//      given: it must still stand). Run again after a conflict
//      (KroTransaction).
//
// Progress comes every kProgressStep documents.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "flows/DocumentCounts.h"
#include "platform/Env.h"

class BlockClaims;
class DocumentRange;
class FlowListener;
class KroDBUtils;
class KroField;
class KroRecord;
class KroTrack;
class KroTransaction;
class MySqlDataSet;
class MySqlField;

class RecalledItemsWriter {
public:
    static constexpr int kDocumentDataSet = 1;
    static constexpr int kProgressStep = 512;
    static constexpr const char* kRecordName = "SORTER";

    enum class Outcome {
        kWritten,       // file complete
        kRefused,       // a name or date refused before any statement
        kQueryFailed,   // the documents could not be read (all or some)
        kRecordFailed,  // a record could not be built or written
        kFileFailed,    // the file could not be completed on disk
        kServerGone,    // the connection went while reading: nothing told yet
    };

    struct LogResult {
        bool logged = false;          // committed
        bool unanswered = false;      // the COMMIT went and its answer was lost
        bool extractedAgain = false;  // the block's log row was there before
        std::string refusal;          // why not, when known
    };

    RecalledItemsWriter(KroDBUtils& dbUtils, FlowListener& listener, Env* env = Env::Default());

    // The claims of the program: logging the block marks its claim, and is
    // refused when the claim no longer stands.
    void setClaims(const BlockClaims* claims) { claims_ = claims; }

    // track: the flow's layout, loaded, its output file open for writing.
    // counts: the range's figures (PocketAssignment::countDocuments).
    // The document query and the records; the file closed. kWritten when
    // it is complete; what went wrong has been told.
    Outcome writeFile(KroTrack& track, const DocumentRange& range, const DocumentCounts& counts,
                      int& records);
    // The log's transaction (see above) for a file of records records.
    LogResult logBlock(const DocumentRange& range, const DocumentCounts& counts, int blockNumber,
                       int records);

    // Builds and appends the "SORTER" record of the current row of rows.
    // False when the record cannot be built (a field missing from the
    // layout, no active record: the layout's text goes to the listener) or
    // cannot be written.
    bool writeRecord(KroTrack& track, MySqlDataSet& rows);

private:
    // The records of the rows; what went wrong goes to problems, told once
    // the reading is over.
    Outcome writeRecords(KroTrack& track, MySqlDataSet& rows, int expected, int& records,
                         std::vector<std::string>& problems);
    // The columns of a row and the fields of the record they go to.
    struct Slots {
        KroField* key = nullptr;  // null until found
        KroField* pockets[4] = {};
        MySqlField* serial = nullptr;
        MySqlField* columns[4] = {};
        // Throws when the record lacks a field, leaving the slots unfound.
        void find(KroRecord& record, MySqlDataSet& rows);
    };

    bool buildAndWrite(KroTrack& track, MySqlDataSet& rows, Slots& slots,
                       std::vector<std::string>& problems);
    bool endClaim(KroTransaction& tx, int blockNumber, std::string& refusal);
    bool writeLogRow(KroTransaction& tx, const DocumentRange& range, const DocumentCounts& counts,
                     int blockNumber, LogResult& result);
    bool checkStamps(KroTransaction& tx, const DocumentRange& range, int blockNumber, int records,
                     int64_t stampedByStatement, std::string& refusal);

    KroDBUtils& dbUtils_;
    FlowListener& listener_;
    Env* env_;
    const BlockClaims* claims_ = nullptr;
};
