#include "app/VaultTables.h"

#include <cstdio>
#include <random>

#include "app/OutputView.h"
#include "core/KroDate.h"
#include "core/Text.h"
#include "db/KroDBUtils.h"
#include "db/KroQueryBase.h"
#include "db/KroTableCatalog.h"
#include "flows/BlockClaims.h"
#include "platform/MySqlDataSet.h"
#include "records/KroFileUtilities.h"

VaultTables::VaultTables(KroDBUtils& dbUtils, OutputView& view) : dbUtils_(dbUtils), view_(view) {}

bool VaultTables::open(const std::string& docTable,
                       const std::optional<std::string>& patternFolder) {
    // The name comes from the witness's job: only a plain name goes into a
    // statement (the gateway shows why another one is refused).
    const bool nameIsUsable = dbUtils_.checkIdentifier(docTable);
    bool ok = nameIsUsable && checkDocumentTable(docTable);
    listLoadDates(docTable, nameIsUsable);
    // A log that could not be looked up may well exist: it is neither
    // created nor listed, and the step stops on the gateway's message.
    const KroDBUtils::Lookup log = dbUtils_.lookUpTable(KroTableCatalog::kExtractionLogTable);
    if (log == KroDBUtils::Lookup::kFailed) {
        return false;
    }
    ok = (log == KroDBUtils::Lookup::kPresent || createExtractionLog(patternFolder)) && ok;
    ok = ok && BlockClaims::prepareTables(dbUtils_);
    listExtractionLog();
    return ok;
}

bool VaultTables::checkDocumentTable(const std::string& docTable) {
    // A failed look-up counts as a missing table; the gateway has said why.
    const KroDBUtils::Lookup found = dbUtils_.lookUpTable(docTable);
    if (found == KroDBUtils::Lookup::kAbsent) {
        view_.show(u"Non esiste la tabella di lavoro!", u"Errore!",
                   ModalMessageBox::kIconError | ModalMessageBox::kOk);
    }
    return found == KroDBUtils::Lookup::kPresent;
}

void VaultTables::listLoadDates(const std::string& docTable, bool nameIsUsable) {
    if (nameIsUsable) {
        dbUtils_.run(KroTableCatalog::fill(KroTableCatalog::kLoadDates, docTable),
                     KroQueryBase::kOpen, true, kLoadDatesDataSet, true);
    }
    view_.bindGrid("dbgDateCarico", dbUtils_.dataSource(kLoadDatesDataSet));
}

// Only for a log seen not to exist. Made under a name of its own and then
// renamed: the rename refuses to replace a log that another workstation,
// connecting at the same moment, made first; that log is then the one used,
// and nothing of it is dropped.
bool VaultTables::createExtractionLog(const std::optional<std::string>& patternFolder) {
    const std::string table = KroTableCatalog::kExtractionLogTable;
    if (!patternFolder || patternFolder->empty()) {
        return false;  // no folder to find the layout in
    }
    const std::string path =
        KroFileUtilities::inFolder(*patternFolder, std::string(table) + ".TBL");
    const std::string scratch = scratchName(table);
    if (!dbUtils_.createTableFromLayout(scratch, path)) {
        dbUtils_.run(KroTableCatalog::fill(KroTableCatalog::kDropTable, scratch),
                     KroQueryBase::kExecute, false, -1, true);
        return false;
    }
    if (dbUtils_.run(KroTableCatalog::fill(KroTableCatalog::kRenameTable, scratch, table),
                     KroQueryBase::kExecute, false, -1, true)) {
        return true;
    }
    dbUtils_.run(KroTableCatalog::fill(KroTableCatalog::kDropTable, scratch),
                 KroQueryBase::kExecute, false, -1, true);
    if (dbUtils_.tableExists(table)) {
        return true;
    }
    view_.show(text::toWide(dbUtils_.lastErrorText()), u"Errore!",
               ModalMessageBox::kIconError | ModalMessageBox::kOk);
    return false;
}

std::string VaultTables::scratchName(const std::string& table) {
    std::random_device random;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "_%08x", static_cast<unsigned>(random()));
    return table + suffix;
}

void VaultTables::listExtractionLog() {
    dbUtils_.run(KroTableCatalog::kExtractionLog, KroQueryBase::kOpen, true, kExtractionLogDataSet,
                 true);
    view_.bindGrid("dbgOrvax", dbUtils_.dataSource(kExtractionLogDataSet));
}

int VaultTables::proposeNextBlock(const std::string& docTable, KroDate& workDate,
                                  KroDate& loadDateFrom) {
    // The rows of the log, whatever their numbers: gaps in Progr do not count.
    const int rows = dbUtils_.query(kExtractionLogDataSet)->resultCount();
    if (rows >= 1) {
        proposeFromLastBlock(workDate, loadDateFrom);
        return rows + 1;
    }
    proposeFromDocuments(docTable, loadDateFrom);
    return 1;
}

void VaultTables::proposeFromLastBlock(KroDate& workDate, KroDate& loadDateFrom) {
    MySqlDataSet* log = dbUtils_.query(kExtractionLogDataSet)->component();
    if (log == nullptr || !log->active()) {
        return;
    }
    log->last();  // the highest Progr
    if (workDate.parse(log->fieldByName("DataCaricoFin").asString())) {
        workDate.nextDay();
        loadDateFrom.assign(workDate);
    }
}

void VaultTables::proposeFromDocuments(const std::string& docTable, KroDate& loadDateFrom) {
    MySqlDataSet* utility = dbUtils_.utilityDataSet();
    const bool ran = KroDBUtils::isValidIdentifier(docTable) &&
                     dbUtils_.run(KroTableCatalog::fill(KroTableCatalog::kFirstLoadDate, docTable),
                                  KroQueryBase::kOpen, true, -1, true);
    const bool found = ran && utility != nullptr && utility->active() &&
                       loadDateFrom.parse(utility->fieldByName("DataMin").asString());
    if (!found) {
        loadDateFrom.set(1, 1, 2000);
    }
}
