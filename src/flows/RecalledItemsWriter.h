// RecalledItemsWriter is the data side of writing the recalled-items flow:
// one "SORTER" record per document of a load-date range, the block logged in
// the extraction log Orvax, and the range's documents stamped with the block
// number as their presentation batch (Lotto_Pres). The controller opens the
// flow's layout and output file (OpenFlowTrack) and hands them over:
//
//   RecalledItemsWriter writer(dbUtils, listener);
//   auto result = writer.write(*flowTrack, range, counts, blockNumber);
//   if (result.ok()) MonitorLine("Flusso Selez. Resi scaricato regolarmente");
//
// The documents are read from the server one at a time in data set 1 (in
// the order Condizione, Data_carico, Prg, Doc_Prg), so memory does not grow
// with the range. Each record: SRT_KEY the Serial with its blanks trimmed,
// SRT_T1 to SRT_T4 the pockets as "%.2d".
//
// Order and recovery. A block is identified by its first load date, and the
// log row is found again by it, so running the same range again rewrites the
// same block (the same Progr, NumPraticaIn and NumPraticaFin kept) instead of
// adding one. The steps run in this order:
//   1. every record is written and the file closed (flushed to the system);
//      with staged writing (as FlowChoice opens it) the file is held back
//      under its staging name;
//   2. in one transaction: the claim of the block ended (BlockClaims, when
//      given: it must still stand), the batch stamped, the log row inserted
//      with the block's number as its Progr (never the server's counter: a
//      Galera cluster steps it by its size) or updated, its first and last
//      dossier numbers filled when empty; committed only when the documents
//      stamped are exactly the records written, and run again after a
//      conflict with another workstation (KroTransaction);
//   3. only then the held file takes its name.
// So the number on the file's name, the batch of its documents and the
// Progr of its log row are one number, and no flow file appears in the
// folder for a block that is not logged: a failure in step 1 or 2 leaves
// the earlier file of that name (if any) as it was and the database
// untouched, and is reported (kLogFailed tells the operator why and to run
// the job again). A commit whose answer is lost may have logged the block
// after all: the run again then finds it by its date and updates it, never
// doubles it. A rename that fails in step 3 (kFileFailed) leaves the block
// logged without its file, told as such; the run again rewrites both.
//
// Progress comes every kProgressStep documents.
#pragma once

#include <string>
#include <vector>

#include "flows/DocumentCounts.h"
#include "platform/Env.h"

class BlockClaims;
class DocumentRange;
class FlowListener;
class KroDBUtils;
class KroTrack;
class KroTransaction;
class MySqlDataSet;

class RecalledItemsWriter {
public:
    static constexpr int kDocumentDataSet = 1;
    static constexpr int kProgressStep = 512;
    static constexpr const char* kRecordName = "SORTER";

    enum class Outcome {
        kWritten,       // file complete, block logged, batch stamped
        kRefused,       // a name or date refused before any statement
        kQueryFailed,   // the documents could not be read (all or some)
        kRecordFailed,  // a record could not be built or written
        kFileFailed,    // the file could not be completed (or named) on disk
        kLogFailed,     // the block is not logged, so the file was dropped
    };

    struct Result {
        Outcome outcome = Outcome::kRefused;
        int records = 0;      // records written to the file
        int loggedBlock = 0;  // Progr of the block's log row; 0 when not logged
        bool ok() const { return outcome == Outcome::kWritten; }
    };

    RecalledItemsWriter(KroDBUtils& dbUtils, FlowListener& listener, Env* env = Env::Default());

    // The claims of the workstation: logging the block ends its claim, and
    // is refused when the claim no longer stands.
    void setClaims(const BlockClaims* claims) { claims_ = claims; }

    // track: the flow's layout, loaded, its output file open for writing.
    // counts: the range's figures (PocketAssignment::countDocuments);
    // blockNumber: the block the file is named after and the batch stamped.
    Result write(KroTrack& track, const DocumentRange& range, const DocumentCounts& counts,
                 int blockNumber);

    // Builds and appends the "SORTER" record of the current row of rows.
    // False when the record cannot be built (a field missing from the
    // layout, no active record: the layout's text goes to the listener) or
    // cannot be written.
    bool writeRecord(KroTrack& track, MySqlDataSet& rows);

private:
    // The document query and the records; the file closed. kWritten when
    // it is complete.
    Outcome writeFile(KroTrack& track, MySqlDataSet& rows, const DocumentRange& range,
                      const DocumentCounts& counts, int& records);
    // The log, the batch, the file's name, and what the operator is told.
    void recordBlock(KroTrack& track, const DocumentRange& range, const DocumentCounts& counts,
                     int blockNumber, Result& result);
    void tellFailure(const char* format, int blockNumber, const std::string& cause);
    // The records of the rows; what went wrong goes to problems, told once
    // the reading is over.
    Outcome writeRecords(KroTrack& track, MySqlDataSet& rows, int expected, int& records,
                         std::vector<std::string>& problems);
    bool buildAndWrite(KroTrack& track, MySqlDataSet& rows, std::vector<std::string>& problems);
    // False with refusal set when the block may not be logged, with it empty
    // when a statement failed (its text then in refusal all the same).
    bool logBlock(const DocumentRange& range, const DocumentCounts& counts, int blockNumber,
                  int records, std::string& refusal);
    bool endClaim(KroTransaction& tx, int blockNumber, std::string& refusal);
    bool writeLogRow(KroTransaction& tx, const DocumentRange& range, const DocumentCounts& counts,
                     int blockNumber, std::string& refusal);
    bool checkStamps(KroTransaction& tx, const DocumentRange& range, int blockNumber, int records,
                     std::string& refusal);

    KroDBUtils& dbUtils_;
    FlowListener& listener_;
    Env* env_;
    const BlockClaims* claims_ = nullptr;
};
