// KroTableCatalog names the database tables ExportOrvax reads and writes and
// holds every statement it runs on them, as formats to fill:
//
//   const std::string docTable = KroTableCatalog::documentTable(job, jobDate);
//   dbUtils.run(KroTableCatalog::fill(KroTableCatalog::kLoadDates, docTable),
//               KroQueryBase::kOpen, true, 3, true);
//
// Names put into a statement come from the suite's files: check them with
// KroDBUtils::checkIdentifier first; texts between quotes go through
// KroDBUtils::escapeLiteral. Dates are "AAAA-MM-GG" in statements and
// "AAMMGG" in table names.
//
// The tables and the columns the statements use:
// - the job's document table ("%s_DOC" for a job whose name holds "CC",
//   else "%s_%s_GUI_DOC" with the job date): Data_Carico, Serial,
//   Num_Effetto, TC, T1 to T4, NOTA, Condizione, Doc_Prg, Prg, Num_Pratica,
//   Stat, Lotto_Pres, Importo, Prg1, Prg2, SCADENZA, Fil_Cod, Deb_RagSoc;
// - the list table ("%s_DIST" or "%s_%s_GUI_DIST"): Lotto_Pres, the master
//   of the document table's detail query;
// - the vault document table "CAVEAU_%s_DOC" (the job type): Serial,
//   Lotto_Pres, Data_Pres, Prg1, Prg2;
// - the recalled items "CAVEAU_RR_VER": SERIAL, SCADENZA, TC;
// - the extraction log "Orvax", made from the layout file Orvax.TBL when
//   missing: Progr (key), DataCaricoIn, DataCaricoFin, PraticaIn,
//   PraticaFin, Num_Pratiche, Num_Documenti, NumPraticaIn, NumPraticaFin;
// - the operators "auth_users" of the schema "QuorvelNet": UserID first;
// - this program's own, for workstations sharing one vault: "OrvaxClaims",
//   the blocks being extracted right now (Progr, the document table, type
//   code and load dates, the workstation, when claimed and last renewed),
//   and "OrvaxTurn", one row that every decision on block numbers writes.
#pragma once

#include <cstdio>
#include <string>
#include <type_traits>

class KroTableCatalog {
public:
    static constexpr const char* kExtractionLogTable = "Orvax";
    static constexpr const char* kRecalledTable = "CAVEAU_RR_VER";
    static constexpr const char* kUsersSchema = "QuorvelNet";
    static constexpr const char* kUsersTable = "auth_users";

    // The job's document table: "%s_DOC" when the job name holds "CC",
    // otherwise the guide's "%s_%s_GUI_DOC" with the job date "AAMMGG".
    static std::string documentTable(const std::string& job, const std::string& jobDate);
    // The job's list table, named the same way ("%s_DIST", "%s_%s_GUI_DIST").
    static std::string listTable(const std::string& job, const std::string& jobDate);
    static std::string guideDocumentTable(const std::string& job, const std::string& jobDate);
    static std::string guideListTable(const std::string& job, const std::string& jobDate);
    // "CAVEAU_%s_DOC" with the job type.
    static std::string vaultDocumentTable(const std::string& jobType);

    // Connecting: the load dates (document table), the extraction log, the
    // first load date (document table).
    static constexpr const char* kLoadDates =
        "SELECT Data_Carico, count(*) as DocCount FROM %s GROUP BY Data_Carico ORDER By "
        "Data_Carico";
    static constexpr const char* kExtractionLog = "SELECT * FROM Orvax Order By Progr";
    static constexpr const char* kFirstLoadDate = "SELECT MIN(Data_Carico) As DataMin FROM %s";

    // The block already logged for a first load date "AAAA-MM-GG".
    static constexpr const char* kBlockOfLoadDate =
        "SELECT PROGR FROM ORVAX WHERE DataCaricoIn='%s'";

    // Pocket assignment: document table, type code, dates from and to
    // (kPocketRows first takes the first dossier's Prg). Clearing and walking
    // the rows one by one is what kAssignPockets does in one statement; the
    // walk stays the reference it is compared with.
    static constexpr const char* kFillSerials =
        "UPDATE %s SET Serial=LPAD(Num_Effetto, 10, '0') WHERE Serial is NULL";
    static constexpr const char* kClearPockets =
        "Update %s SET  T1=0, T2=0, T3=0, T4=0, NOTA=0 WHERE TC='%s' AND Data_Carico between "
        "'%s' AND '%s'";
    static constexpr const char* kPocketRows =
        "SELECT Condizione, Doc_Prg, Prg - %d +1 as Prg, Serial, Num_Effetto, T1, T2, T3, T4 "
        "FROM %s WHERE TC='%s' AND Data_Carico between '%s' AND '%s' ORDER BY Data_Carico, "
        "Condizione, Prg, Doc_Prg";
    // The range's figures in one read of it: its dossiers (the distinct
    // Num_Pratica, an empty one counting as one, as GROUP BY Num_Pratica
    // counts its groups), its smallest and largest Prg and its documents.
    // Aggregates only, so ONLY_FULL_GROUP_BY has nothing to refuse.
    //
    // USE INDEX (), here and in the statements below that read a range: the
    // range is read in the table's own (clustered) order, each page once.
    // Offered the index on the type code, the server takes it for the type
    // code alone and then fetches every row of that type by its key, one at
    // a time: three times slower over a range that is much of the table, and
    // hardly faster over a small one, since the dates do not narrow it.
    static constexpr const char* kDossierFigures =
        "SELECT COUNT(DISTINCT Num_Pratica) + IFNULL(MAX(Num_Pratica IS NULL), 0) AS Dossiers, "
        "MIN(Prg) as StartDoc, MAX(Prg) as EndDoc, count(*) as TotDoc FROM %s USE INDEX () "
        "WHERE TC='%s' AND Data_Carico between '%s' AND '%s'";
    // The pockets of a range in one statement, the same as clearing them
    // (kClearPockets) and walking kPocketRows, moving to the next pocket
    // whenever Prg changes: each (Data_Carico, Condizione, Prg) of the range
    // in that order is a dossier group, the groups are numbered by the
    // changes of Prg - startDoc + 1 (NULL as 0, the first group compared
    // with -1), and group g gets pocket 2 + (g - 1) mod cycle (1 before the
    // first change); NOTA is cleared. Every document of the range is in one
    // group, so one pass over the rows writes all they need: the server
    // reads the range once for the groups, once for the documents. The
    // rows found are the documents of the range (changed or not: assigning
    // the same range again changes none). Arguments: document table, cycle
    // (the last pocket - 1, at least 1), startDoc, document table, type
    // code, dates from and to, type code, dates from and to.
    static constexpr const char* kAssignPockets =
        "Update %s doc USE INDEX () INNER JOIN (SELECT Data_Carico, Condizione, Prg, CASE WHEN "
        "SUM(Moved) OVER w = 0 THEN 1 ELSE 2 + MOD(SUM(Moved) OVER w - 1, %d) END AS Pocket FROM "
        "(SELECT Data_Carico, Condizione, Prg, Rel <> COALESCE(LAG(Rel) OVER (ORDER BY "
        "Data_Carico, Condizione, Prg), -1) AS Moved FROM (SELECT DISTINCT Data_Carico, "
        "Condizione, Prg, COALESCE(Prg - %d + 1, 0) AS Rel FROM %s USE INDEX () WHERE TC='%s' AND "
        "Data_Carico between '%s' AND '%s') dossier) moved WINDOW w AS (ORDER BY Data_Carico, "
        "Condizione, Prg ROWS UNBOUNDED PRECEDING)) pocket ON doc.Data_Carico <=> "
        "pocket.Data_Carico AND doc.Condizione <=> pocket.Condizione AND doc.Prg <=> pocket.Prg "
        "SET doc.T1=pocket.Pocket, doc.T2=pocket.Pocket, doc.T3=pocket.Pocket, "
        "doc.T4=pocket.Pocket, doc.NOTA=0 WHERE doc.TC='%s' AND doc.Data_Carico between '%s' AND "
        "'%s'";

    // A transaction spanning several statements of a flow (each run without
    // a transaction of its own), ended by kCommit or a rollback.
    static constexpr const char* kStartTransaction = "START TRANSACTION";
    static constexpr const char* kCommit = "COMMIT";

    // Selection flow: job name and job date "AAMMGG" (the guide tables), then
    // the recalled items, all or of a due-date range and type code.
    static constexpr const char* kGuideDueDates =
        "SELECT MIN(SCADENZA) as ScadMin, MAX(SCADENZA) as ScadMax FROM %s_%s_GUI_DOC";
    static constexpr const char* kGuidePockets =
        "SELECT * FROM %s_%s_GUI_DOC WHERE T1<>0 ORDER BY Data_Carico, Num_Effetto";
    static constexpr const char* kGuideDueDatesShort =
        "SELECT MIN(SCADENZA) miscad, MAX(SCADENZA) as mascad FROM %s_%s_GUI_DOC";
    static constexpr const char* kRecalledItems =
        "SELECT * FROM CAVEAU_RR_VER WHERE SERIAL IS NOT NULL";
    static constexpr const char* kRecalledItemsInRange =
        "SELECT * FROM CAVEAU_RR_VER WHERE SERIAL IS NOT NULL AND SCADENZA BETWEEN '%s' AND '%s' "
        "AND TC='%s'";

    // Recalled-items flow: documents not linked (job name; job name and
    // date), the block's log row, the batch mark and the documents.
    static constexpr const char* kUnlinkedDocuments =
        "SELECT Count(*) as NAG FROM %s_DOC WHERE Stat<>'J'";
    static constexpr const char* kGuideWithoutSerial =
        "SELECT Count(*) as NAG FROM %s_%s_GUI_DOC WHERE Serial is null";
    static constexpr const char* kInsertBlock =
        "INSERT INTO Orvax (DataCaricoIn, DataCaricoFin, PraticaIn, PraticaFin, Num_Pratiche, "
        "Num_Documenti) \tVALUES('%s', '%s', %d, %d, %d, %d)";
    static constexpr const char* kUpdateBlock =
        "UPDATE Orvax \tSET DataCaricoIn='%s', DataCaricoFin='%s', PraticaIn=%d, PraticaFin=%d, "
        "Num_Pratiche=%d, Num_Documenti=%d WHERE Progr=%d";
    // The dossier numbers of the log rows that have none yet (document table
    // twice): each from the first document, in the table's order, whose Prg
    // is the row's PraticaIn or PraticaFin, as joining the log with the
    // documents gave; a row without such a document keeps its NULL. The
    // search stops at that document: the first dossier's is near the start
    // of the table, and the table is read once, not once for each column.
    static constexpr const char* kFillDossiers =
        "UPDATE Orvax orvax SET orvax.NumPraticaIn=IFNULL(orvax.NumPraticaIn, (SELECT "
        "doc.Num_Pratica FROM %s doc WHERE doc.Prg=orvax.PraticaIn LIMIT 1)), "
        "orvax.NumPraticaFin=IFNULL(orvax.NumPraticaFin, (SELECT doc.Num_Pratica FROM %s doc "
        "WHERE doc.Prg=orvax.PraticaFin LIMIT 1)) WHERE orvax.NumPraticaIn Is Null OR "
        "orvax.NumPraticaFin Is Null";
    // The rows it finds (changed or not) are the documents of the range
    // stamped with the batch: what kStampedDocuments would count, known
    // without reading the range again.
    static constexpr const char* kMarkBatch =
        "UPDATE %s SET Lotto_Pres = %d WHERE TC='%s' AND Data_Carico between '%s' AND '%s'";
    // A block extracted again over fewer dates: its documents left out of
    // the range are in none of its files any more.
    static constexpr const char* kUnmarkLeftOut =
        "UPDATE %s SET Lotto_Pres = NULL WHERE Lotto_Pres = %d AND TC='%s' AND NOT (Data_Carico "
        "between '%s' AND '%s')";
    // Only the columns of the records: the server sorts the range in the
    // flow's order and sends it, a fraction of the bytes of whole rows.
    static constexpr const char* kRecalledFlowDocuments =
        "SELECT Serial, T1, T2, T3, T4 FROM %s USE INDEX () WHERE TC='%s' AND Data_Carico between "
        "'%s' AND '%s' ORDER BY Condizione, Data_carico, Prg, Doc_Prg";

    // Remittances: job name, job date "AAMMGG" (and the batch); the detail
    // query's :Lotto_Pres is bound from the list's current row; the vault
    // update takes the job type, job name, job date and presentation date.
    static constexpr const char* kRemittanceTotals =
        "SELECT SUM(Importo) as TotImpo, Count(*) as Pzz FROM %s_%s_GUI_DOC WHERE Lotto_Pres=%d "
        "AND Prg1 > 0";
    static constexpr const char* kRemittances = "SELECT * FROM %s_%s_GUI_DIST ORDER BY Lotto_Pres";
    static constexpr const char* kRemittanceDocuments =
        "SELECT * FROM %s_%s_GUI_DOC WHERE  Lotto_Pres=:Lotto_Pres AND Prg1 > 0 ORDER BY Prg2, "
        "Prg1";
    static constexpr const char* kVaultPresentation =
        "UPDATE CAVEAU_%s_DOC as cav INNER JOIN %s_%s_GUI_DOC as gui ON cav.Serial=gui.Serial  "
        "SET cav.Lotto_Pres=gui.Lotto_Pres, cav.Data_Pres='%s', cav.Prg1=gui.Prg1, "
        "cav.Prg2=gui.Prg2";

    // The server's fitness, read at connecting (KroServerCheck).
    static constexpr const char* kServerSettings =
        "SELECT VERSION() AS Versione, @@lower_case_table_names AS NomiTabelle";

    // Workstations sharing one vault. Every decision on block numbers (a
    // claim, a block logged) takes the turn: it writes the one row of
    // OrvaxTurn, so two such decisions never overlap unseen; on a cluster
    // the later one fails its commit (1213) and is run again. The reads that
    // decide are locking reads, which see the latest rows.
    //
    // A claim belongs to one running program (its Claimant, made at random
    // when it starts); Workstation is how the others are told of it. Node,
    // Session and Account name the connection that keeps it alive: while
    // that connection is on the server the claimant lives. A claim not
    // renewed for the lease's seconds is dropped by the next claim, unless
    // it is Logged: its block is logged and its file waits to be put in
    // place by its owner or, after a crash, by the next program that connects.
    static constexpr const char* kClaimsTable = "OrvaxClaims";
    static constexpr const char* kCreateClaims =
        "CREATE TABLE IF NOT EXISTS OrvaxClaims (Progr INT NOT NULL, DocTable VARCHAR(64) NOT "
        "NULL, TC VARCHAR(16) NOT NULL, DataCaricoIn DATE NOT NULL, DataCaricoFin DATE NOT NULL, "
        "Workstation VARCHAR(160) NOT NULL, ClaimedAt DATETIME NOT NULL, RenewedAt DATETIME NOT "
        "NULL, Claimant VARCHAR(40) NOT NULL DEFAULT '', Logged TINYINT NOT NULL DEFAULT 0, Node "
        "VARCHAR(160) NOT NULL DEFAULT '', Session BIGINT NOT NULL DEFAULT 0, Account "
        "VARCHAR(80) NOT NULL DEFAULT '', PRIMARY KEY (Progr)) ENGINE=InnoDB";
    // A table made by an earlier version lacks the columns of the claimant.
    static constexpr const char* kClaimsColumns =
        "SELECT COLUMN_NAME AS Name FROM information_schema.COLUMNS WHERE "
        "TABLE_SCHEMA=DATABASE() AND LOWER(TABLE_NAME)='orvaxclaims'";
    static constexpr const char* kAddClaimsColumn = "ALTER TABLE OrvaxClaims ADD COLUMN %s";
    static constexpr const char* kCreateTurn =
        "CREATE TABLE IF NOT EXISTS OrvaxTurn (Id INT NOT NULL, Turns BIGINT NOT NULL, PRIMARY "
        "KEY (Id)) ENGINE=InnoDB";
    static constexpr const char* kTakeTurn =
        "INSERT INTO OrvaxTurn (Id, Turns) VALUES (1, 1) ON DUPLICATE KEY UPDATE Turns = Turns + 1";
    static constexpr const char* kDropStaleClaims =
        "DELETE FROM OrvaxClaims WHERE Logged=0 AND RenewedAt < UTC_TIMESTAMP() - INTERVAL %d "
        "SECOND";
    // Visible: the claim's connection is one this connection can look for.
    static constexpr const char* kLiveClaims =
        "SELECT Progr, DocTable, TC, DataCaricoIn, DataCaricoFin, Workstation, Claimant, Logged, "
        "Session, RenewedAt, (Node = CONCAT(@@hostname, ':', @@port) AND Account = "
        "SUBSTRING_INDEX(CURRENT_USER(), '@', 1)) AS Visible FROM OrvaxClaims ORDER BY Progr FOR "
        "UPDATE";
    static constexpr const char* kSessionPresent =
        "SELECT COUNT(*) AS Present FROM information_schema.PROCESSLIST WHERE ID=%s";
    static constexpr const char* kLoggedBlocks =
        "SELECT Progr, DataCaricoIn FROM Orvax ORDER BY Progr LOCK IN SHARE MODE";
    static constexpr const char* kDropOwnClaims = "DELETE FROM OrvaxClaims WHERE Claimant='%s'";
    static constexpr const char* kDropOwnOpenClaims =
        "DELETE FROM OrvaxClaims WHERE Claimant='%s' AND Logged=0";
    static constexpr const char* kDropClaim =
        "DELETE FROM OrvaxClaims WHERE Progr=%d AND Claimant='%s'";
    static constexpr const char* kInsertClaim =
        "INSERT INTO OrvaxClaims (Progr, DocTable, TC, DataCaricoIn, DataCaricoFin, Workstation, "
        "Claimant, Logged, Node, Session, Account, ClaimedAt, RenewedAt) VALUES (%d, '%s', '%s', "
        "'%s', '%s', '%s', '%s', 0, CONCAT(@@hostname, ':', @@port), CONNECTION_ID(), "
        "SUBSTRING_INDEX(CURRENT_USER(), '@', 1), UTC_TIMESTAMP(), UTC_TIMESTAMP())";
    // The keeper's: the claims renewed and kept alive by its own connection.
    static constexpr const char* kRenewClaims =
        "UPDATE OrvaxClaims SET RenewedAt=UTC_TIMESTAMP(), Node=CONCAT(@@hostname, ':', @@port), "
        "Session=CONNECTION_ID(), Account=SUBSTRING_INDEX(CURRENT_USER(), '@', 1) WHERE "
        "Claimant='%s'";
    // The claim as it was made: same block, job and dates, not logged yet.
    static constexpr const char* kHeldClaim =
        "SELECT COUNT(*) AS Held FROM OrvaxClaims WHERE Claimant='%s' AND Progr=%d AND "
        "DocTable='%s' AND TC='%s' AND DataCaricoIn='%s' AND DataCaricoFin='%s' AND Logged=0 "
        "FOR UPDATE";
    static constexpr const char* kRenewClaim =
        "UPDATE OrvaxClaims SET RenewedAt=UTC_TIMESTAMP() WHERE Progr=%d AND Claimant='%s'";
    static constexpr const char* kMarkLogged =
        "UPDATE OrvaxClaims SET Logged=1 WHERE Progr=%d AND Claimant='%s' AND Logged=0";
    // Waits for a transaction still deciding the row (a commit whose answer
    // was lost) before it answers.
    static constexpr const char* kClaimState =
        "SELECT Logged FROM OrvaxClaims WHERE Progr=%d AND Claimant='%s' FOR UPDATE";
    // The claims a crash may have left, with what tells whether their
    // program lives; the condition is kOfDocTable or kOfBlock.
    static constexpr const char* kClaimsWhere =
        "SELECT Progr, Claimant, Logged, Session, Workstation, DataCaricoIn, DataCaricoFin, "
        "TIMESTAMPDIFF(SECOND, RenewedAt, UTC_TIMESTAMP()) AS Age, (Node = CONCAT(@@hostname, "
        "':', @@port) AND Account = SUBSTRING_INDEX(CURRENT_USER(), '@', 1)) AS Visible FROM "
        "OrvaxClaims WHERE %s ORDER BY Progr";
    static constexpr const char* kOfDocTable = "DocTable='%s'";
    static constexpr const char* kOfBlock = "Progr=%d AND Claimant='%s'";
    static constexpr const char* kLoggedBlock =
        "SELECT Progr, DataCaricoIn, DataCaricoFin, Num_Documenti FROM Orvax WHERE Progr=%d LOCK "
        "IN SHARE MODE";
    static constexpr const char* kKillSession = "KILL CONNECTION %s";
    // The block's log row with an explicit Progr: the number is the claim's,
    // never the server's (a cluster steps its counters by its size).
    static constexpr const char* kInsertClaimedBlock =
        "INSERT INTO Orvax (Progr, DataCaricoIn, DataCaricoFin, PraticaIn, PraticaFin, "
        "Num_Pratiche, Num_Documenti) \tVALUES(%d, '%s', '%s', %d, %d, %d, %d)";
    static constexpr const char* kBlockOfLoadDateLocked =
        "SELECT Progr FROM Orvax WHERE DataCaricoIn='%s' ORDER BY Progr FOR UPDATE";
    static constexpr const char* kStampedDocuments =
        "SELECT Count(*) AS Stamped FROM %s WHERE TC='%s' AND Data_Carico between '%s' AND '%s' "
        "AND Lotto_Pres = %d";

    // The gateway's own: table existence, drop, count, whole table.
    static constexpr const char* kShowTables = "SHOW TABLES LIKE '%s'";
    static constexpr const char* kDropTable = "DROP TABLE IF EXISTS %s";
    // Fails when the new name is taken: nothing is replaced.
    static constexpr const char* kRenameTable = "RENAME TABLE %s TO %s";
    static constexpr const char* kCountRows = "Select Count(*) Counter from %s";
    static constexpr const char* kWholeTable = "SELECT * FROM %s";
    // The operators, of a schema or of the connection's database.
    static constexpr const char* kUsersOfSchema = "SELECT * FROM %s.%s ORDER BY UserID";
    static constexpr const char* kUsers = "SELECT * FROM %s ORDER BY UserID";

    // The format filled with the arguments as printf does (%s takes a
    // std::string or a C text, %d an int, %f a double).
    template <typename... Args>
    static std::string fill(const char* format, const Args&... args) {
        if constexpr (sizeof...(args) == 0) {
            return format;
        } else {
            const int length = std::snprintf(nullptr, 0, format, cText(args)...);
            if (length < 0) {
                return std::string();
            }
            std::string text(static_cast<size_t>(length) + 1, '\0');
            std::snprintf(text.data(), text.size(), format, cText(args)...);
            text.pop_back();
            return text;
        }
    }

private:
    static const char* cText(const std::string& text) { return text.c_str(); }
    static const char* cText(const char* text) { return text; }
    // %d takes an int and %f a double: other numbers would be misread.
    template <typename T>
    static T cText(const T& value) {
        static_assert(std::is_same_v<T, int> || std::is_same_v<T, double>,
                      "fill takes texts, int and double");
        return value;
    }
};
