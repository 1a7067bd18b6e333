/*
 * Holds the verify and write steps of the recalled-items flow. verify counts the documents not yet
 * linked, in a table chosen from the job name, and warns about them on the monitor; it fails only
 * when the query cannot run. write opens the flow file with the work mode's layout and the block's
 * staging tag, lets BlockLifecycle write the block's records, copies the file to the sorter folder
 * when asked, and fills the progress bar.
 */
#include "app/RecalledFlow.h"

#include <string>

#include "app/FlowChoice.h"
#include "app/OutputView.h"
#include "app/TfrmOutput.h"
#include "app/ViewFlowListener.h"
#include "core/Text.h"
#include "db/KroMy_DBUtils.h"
#include "db/KroQueryBase.h"
#include "db/KroTableCatalog.h"
#include "environment/KroModLav.h"
#include "environment/KroWitness.h"
#include "flows/BlockLifecycle.h"
#include "flows/DocumentRange.h"
#include "platform/MySqlDataSet.h"
#include "platform/MySqlField.h"
#include "records/KroTrack.h"

namespace {

using Catalog = KroTableCatalog;

constexpr int kUtility = -1;
constexpr const char* kUnlinkedError = "(E) ERRORE DURANTE L'ESTRAZIONE EFFETTI NON AGGANCIATI";

}  // namespace

RecalledFlow::RecalledFlow(TfrmOutput& controller) : c_(controller) {}

bool RecalledFlow::verify() {
    KroMy_DBUtils* db = c_.dbUtils();
    OutputView& view = c_.view();
    view.setStatusText(u"Estrazione Effetti");
    const std::string job = c_.jobName();
    std::string table;
    std::string sql;
    // Example: a job named "ABC_CC" reads the table "ABC_CC_DOC"; any other job reads its guide
    // table, built from the job name, the job date as AAMMGG and "_GUI_DOC".
    if (job.find("CC") != std::string::npos) {
        c_.MonitorLine("Output del controllo di caveau");
        table = job + "_DOC";
        sql = Catalog::fill(Catalog::kUnlinkedDocuments, job);
    } else {
        c_.MonitorLine("Crea il flusso di selezione");
        view.setStatusText(u"Estrazione Effetti");
        const char* date =
            c_.witness() != nullptr ? c_.witness()->jobDate().format("AAMMGG") : nullptr;
        const std::string jobDate = date != nullptr ? date : "";
        table = job + "_" + jobDate + "_GUI_DOC";
        sql = Catalog::fill(Catalog::kGuideWithoutSerial, job, jobDate);
    }
    // The table name comes from the suite's files: a name that is not a plain
    // identifier never reaches the server (the gateway shows why).
    if (db == nullptr || !db->checkIdentifier(table) ||
        !db->run(sql, KroQueryBase::kOpen, true, kUtility, true)) {
        showError(kUnlinkedError, "Errore!");
        c_.MonitorLine(kUnlinkedError);
        return false;
    }
    MySqlDataSet* rows = db->currentDataSet();
    // NAG is read from the current row of the result; without a data set the count is taken as 0.
    const int unlinked =
        rows != nullptr ? static_cast<int>(rows->fieldByName("NAG").asInteger()) : 0;
    // Unlinked documents only produce a warning: the verification still passes, and those
    // documents are left out of the download.
    if (unlinked > 0) {
        c_.MonitorLine(
            Catalog::fill("Esistono in lavorazione %d effetti non agganciati!", unlinked));
        c_.MonitorLine("Gli effetti non agganciati non verranno scaricati");
    }
    return true;
}

bool RecalledFlow::write() {
    KroMy_DBUtils* db = c_.dbUtils();
    BlockLifecycle* blocks = c_.blocks();
    const char* layout =
        c_.workMode() != nullptr ? c_.workMode()->trackName(FlowChoice::kFlowLayout) : nullptr;
    const DocumentRange range = c_.documentRange();
    if (db == nullptr || blocks == nullptr ||
        !c_.OpenFlowTrack(layout != nullptr ? layout : "", c_.flowTrack(),
                          blocks->stagingTag(range, c_.blockNumber()))) {
        showError("Impossibile creare il file di scarico", "Errore");
        c_.MonitorLine("(E)CREAZIONE FLUSSO GUIDA ABORTITA!");
        return false;
    }
    ViewFlowListener listener(c_);
    const BlockLifecycle::Result result =
        blocks->write(listener, *c_.flowTrack(), range, c_.counts(), c_.blockNumber());
    // A lost claim stops the write with a monitor line only, and the copy and progress updates
    // below are skipped.
    if (result.outcome == BlockLifecycle::Outcome::kClaimLost) {
        c_.MonitorLine("(E)CREAZIONE FLUSSO GUIDA ABORTITA!");
        return false;
    }
    // The copy to the sorter folder uses the file name shown in tbDstFile and happens only after a
    // successful write with chkCopyPath checked.
    if (result.ok() && c_.view().isChecked("chkCopyPath")) {
        c_.CopyToSorterFolder(text::toNarrow(c_.view().text("tbDstFile")));
    }
    // The bar is set to full with the record count as both position and maximum; this also happens
    // when the write ended with an outcome other than ok.
    c_.view().setProgress("ProgressBar", result.records, result.records);
    c_.view().setStatusText(u"Scarico terminato");
    return result.ok();
}

void RecalledFlow::showError(const char* text, const char* caption) {
    c_.view().show(text::toWide(text), text::toWide(caption),
                   ModalMessageBox::kIconError | ModalMessageBox::kOk);
}
