/*
 * Drives the flow step of the output form through the TfrmOutput controller it holds, reading and
 * setting the view's controls by name and moving the step keeper. Choosing one of three flow types
 * sets the labels, the layout name, the pocket step and the cboExt extension, then proposes a
 * destination file in the job folder built from the job name or the block number. Later calls let
 * the user browse for that file and pick a second folder, open the flow's record layout for staged
 * writing to the chosen file, and copy the finished file into the second folder. The extension
 * always comes from cboExt's selected item, so its index must be set before any file name is
 * built.
 */
#include "app/FlowChoice.h"

#include <optional>
#include <stdexcept>

#include "app/KroStepKeeper.h"
#include "app/OutputView.h"
#include "app/TfrmOutput.h"
#include "core/Text.h"
#include "db/KroDBUtils.h"
#include "db/KroMy_DBUtils.h"
#include "db/KroQueryBase.h"
#include "db/KroTableCatalog.h"
#include "environment/KroModLav.h"
#include "environment/KroPathManager.h"
#include "platform/MySqlDataSet.h"
#include "platform/MySqlField.h"
#include "platform/NativePath.h"
#include "records/KroFileUtilities.h"
#include "records/KroTrack.h"

namespace {

using Catalog = KroTableCatalog;

// Two description|pattern pairs: the first two placeholders take cboExt item 0, the next two item
// 1, then a catch-all pair.
constexpr const char* kBrowseFilter =
    "Output per elaborazioni (*.%s)|*.%s|File Guida (*.%s)|*.%s|File Generico (*.*)|*.*";
// The query slot used for the block lookup; passing it both to run and to query makes the result
// count come from that same query.
constexpr int kUtility = -1;

std::u16string wide(const std::string& narrow) {
    return text::toWide(narrow);
}

// The folder the folder picker starts in.
constexpr const char16_t* kPickerStart = NativePath::kPickerStart;

}  // namespace

FlowChoice::FlowChoice(TfrmOutput& controller) : c_(controller) {}

// Flows outside 0 to 2, or a missing step keeper, leave everything as it was. The checkbox is
// hidden first so that only flow 1 shows it.
void FlowChoice::chooseFlow(int flow) {
    KroStepKeeper* keeper = c_.stepKeeper();
    if (keeper == nullptr || flow < 0 || flow > 2) {
        return;
    }
    OutputView& view = c_.view();
    c_.setFlowType(flow);
    keeper->goTo(kFlowStep);
    view.setVisible("chkAssTasche", false);
    // Without a work mode, or without a layout name, tbTrack gets empty text.
    const char* layout = c_.workMode() != nullptr ? c_.workMode()->trackName(kFlowLayout) : nullptr;
    const std::u16string flowLayout = wide(layout != nullptr ? layout : "");
    switch (flow) {
        case 0:
            view.setText("lblDocSel", u"Doc. 'Virtuali' in Selezione");
            keeper->enable(kPocketStep);
            view.setText("tbTrack", flowLayout);
            view.setItemIndex("cboExt", 1);
            break;
        case 1:
            view.setText("lblCavMode", u"Flusso di selezione dei richiamati");
            view.setText("tbTrack", flowLayout);
            view.setEnabled("chkAssTasche", true);
            view.setVisible("chkAssTasche", true);
            keeper->enable(kPocketStep);
            view.setItemIndex("cboExt", 1);
            // Runs before the file name is built below, so a block number found in the log already
            // appears in the proposed name.
            useLoggedBlock();
            break;
        default:
            view.setText("lblCavMode", u"Report delle distinte cartacee");
            keeper->disable(kPocketStep);
            view.setText("tbTrack", u"LIBERO");
            view.setItemIndex("cboExt", 2);
            break;
    }
    // The file name's extension is cboExt's new selection. For example, flow 1, block 7 and
    // extension NST give OrvaxBlocco_007.NST in the job folder; %.3d pads 7 to 007.
    const std::string folder = c_.pathManager() != nullptr ? c_.pathManager()->jobPath() : "";
    view.setText("tbDstFile", wide(KroFileUtilities::inFolder(
                                  folder, defaultFileName(flow) + "." + extension())));
    keeper->advance(-1);
    c_.UpdateSteps(true);
}

std::string FlowChoice::defaultFileName(int flow) {
    switch (flow) {
        case 0:
            return Catalog::fill("%s_GGG", c_.jobName());
        case 1:
            return Catalog::fill("OrvaxBlocco_%.3d", c_.blockNumber());
        default:
            return Catalog::fill("%s_REP_GGG", c_.jobName());
    }
}

// Replaces the destination only if it still holds, character for character, the default name for
// the previous block, so a name the user typed or browsed is kept. Only flow 1 names carry a block
// number.
void FlowChoice::renameForBlock(int before) {
    if (c_.flowType() != 1 || c_.blockNumber() == before) {
        return;
    }
    const std::string folder = c_.pathManager() != nullptr ? c_.pathManager()->jobPath() : "";
    const std::string suffix = '.' + extension();
    const std::u16string old = wide(
        KroFileUtilities::inFolder(folder, Catalog::fill("OrvaxBlocco_%.3d", before) + suffix));
    if (c_.view().text("tbDstFile") == old) {
        c_.view().setText("tbDstFile",
                          wide(KroFileUtilities::inFolder(folder, defaultFileName(1) + suffix)));
    }
}

// Takes PROGR from the first row the log holds for the range's first load date. With no
// connection, no formatted date, a failed query or no rows, the block number proposed earlier
// stays.
void FlowChoice::useLoggedBlock() {
    KroMy_DBUtils* db = c_.dbUtils();
    const char* from = c_.loadDateFrom().format("AAAA-MM-GG");
    if (db == nullptr || !db->connected() || from == nullptr) {
        return;  // no log to look in: the proposed number stays
    }
    if (!db->run(Catalog::fill(Catalog::kBlockOfLoadDate, db->escapeLiteral(from)),
                 KroQueryBase::kOpen, true, kUtility, true)) {
        return;
    }
    MySqlDataSet* rows = db->currentDataSet();
    if (db->query(kUtility)->resultCount() > 0 && rows != nullptr) {
        rows->first();
        c_.setBlockNumber(static_cast<int>(rows->fieldByName("PROGR").asInteger()));
        c_.view().setText("tbBlockNo", wide(std::to_string(c_.blockNumber())));
    }
}

std::string FlowChoice::extension() const {
    const OutputView& view = c_.view();
    return text::toNarrow(view.itemText("cboExt", view.itemIndex("cboExt")));
}

// Cancelling the dialog changes neither the text nor the step. A chosen file clears the block and
// count boxes, which are filled again for the new file.
void FlowChoice::browseOutputFile() {
    KroStepKeeper* keeper = c_.stepKeeper();
    if (keeper == nullptr) {
        return;
    }
    OutputView& view = c_.view();
    keeper->goTo(kOutputFileStep);
    const std::string csv = text::toNarrow(view.itemText("cboExt", 0));
    const std::string nst = text::toNarrow(view.itemText("cboExt", 1));
    OutputView::SaveDialogRequest request;
    if (c_.pathManager() != nullptr) {
        request.initialFolder = wide(c_.pathManager()->directory(KroDir::kWork).value_or(""));
    }
    request.filter = wide(Catalog::fill(kBrowseFilter, csv, csv, nst, nst));
    // Filter entries count from 1 here, so cboExt index 0 selects the first pair.
    request.filterIndex = view.itemIndex("cboExt") + 1;
    request.defaultExtension = wide(extension());
    request.fileName = view.text("tbDstFile");
    const std::optional<std::u16string> chosen = view.askSaveFileName(request);
    if (!chosen) {
        return;
    }
    view.setText("tbDstFile", *chosen);
    keeper->advance(-1);
    view.setEnabled("Control2", true);
    c_.UpdateSteps(true);
    for (const char* box : {"tbBlockNo", "tbAgg", "tbBlocks", "tbPraticheCount"}) {
        view.setText(box, u"");
    }
    view.setStatusText(u"Seleziona il tipo di file da esportare");
}

// A save dialog stands in for a folder picker: the file name is only a hint, and the folder is
// taken from whatever path comes back.
void FlowChoice::pickCopyFolder() {
    OutputView::SaveDialogRequest request;
    request.initialFolder = kPickerStart;
    request.title = u"Seleziona la cartella desiderata...";
    request.fileName = u"Premi invio quando sei nella cartella!";
    const std::optional<std::u16string> chosen = c_.view().askSaveFileName(request);
    KroFileUtilities* files = c_.fileUtilities();
    if (!chosen || files == nullptr) {
        return;
    }
    files->listComponents(text::toNarrow(*chosen));
    c_.view().setText("tbCopyPath", wide(files->directoryPath()));
}

// A track passed in is closed and reused; otherwise one is made. An empty name, a layout missing
// from the patterns folder or a failed open is reported and returns false, leaving the track
// allocated.
bool FlowChoice::openFlowTrack(const std::string& name, std::unique_ptr<KroTrack>& track,
                               const std::string& stagingTag) {
    const std::string patterns = c_.pathManager() != nullptr
                                     ? c_.pathManager()->directory(KroDir::kPatterns).value_or("")
                                     : "";
    const std::string path = KroFileUtilities::inFolder(patterns, name + ".trk");
    if (track == nullptr) {
        track = std::make_unique<KroTrack>(&c_.view(), c_.env());
    } else {
        track->close();
    }
    if (name.empty() || !track->load(path)) {
        showError("Impossibile caricare il Tracciato Record");
        return false;
    }
    track->setMode(KroFile::kCreate);
    // The sorter may read the folder at any time: the file takes its name
    // only once it is complete.
    track->setStagedWriting(true);
    track->setStagingTag(stagingTag);
    track->setFileName(text::toNarrow(c_.view().text("tbDstFile")));
    try {
        track->openOrThrow(true);
    } catch (const std::runtime_error& error) {
        showError(error.what());
        return false;
    }
    return true;
}

// The copy keeps the file's name and extension and goes into the tbCopyPath folder, with a
// separator added when the text lacks one. Only kCopied counts as success; any other code is
// written to the monitor and shown in a warning box.
bool FlowChoice::copyToSorterFolder(const std::string& fileName) {
    KroFileUtilities* files = c_.fileUtilities();
    if (files == nullptr) {
        return false;
    }
    std::string name;
    std::string extension;
    files->splitPath(fileName, nullptr, &extension, &name, nullptr);
    std::string folder = text::toNarrow(c_.view().text("tbCopyPath"));
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') {
        folder += KroFileUtilities::kNativeSeparator;
    }
    // A folder that is missing or out of reach (a share not mounted) is told
    // as such, not as whatever the copy into it would fail with.
    const std::optional<std::string> target =
        folder.empty() || !files->isDirectory(folder)
            ? std::nullopt
            : KroFileUtilities::makePath("", extension, name, folder);
    const int code =
        target ? files->copyFile(fileName, *target, false) : KroFileUtilities::kNoDestinationFolder;
    if (code == KroFileUtilities::kCopied) {
        c_.MonitorLine("File copiato nella seconda cartella di scarico");
        return true;
    }
    const std::string reason = KroFileUtilities::copyResultText(code);
    c_.MonitorLine(std::string("(W) - ") + reason);
    c_.MonitorLine(fileName);
    c_.MonitorLine("");
    c_.view().show(wide("Il file non è stato copiato nella seconda cartella di scarico:\r\n" +
                        reason + "\r\n" + fileName),
                   u"Attenzione!", ModalMessageBox::kIconWarning | ModalMessageBox::kOk);
    return false;
}

// The text goes to the monitor first, so it stays logged after the modal error box is dismissed.
void FlowChoice::showError(const std::string& text) {
    c_.MonitorLine(text);
    c_.view().show(wide(text), u"Errore!", ModalMessageBox::kIconError | ModalMessageBox::kOk);
}
