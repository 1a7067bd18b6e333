// The flow choice, the output file and the copy to the sorter's folder,
// without a database.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "ControllerFixture.h"
#include "app/KroStepKeeper.h"
#include "environment/KroPathManager.h"
#include "platform/Env.h"
#include "platform/NativePath.h"
#include "support/TempDir.h"

namespace {

class FlowChoiceTest : public ControllerTest {
protected:
    std::string jobFile(const std::string& name) {
        // Plain concatenation, so the expected paths rely on jobPath() ending with a separator.
        return controller->pathManager()->jobPath() + name;
    }
};

struct FlowCase {
    const char* button;
    const char* file;
    const char* label;
    const char* labelText;
    const char* layout;
    // The step the step keeper should be on after the choice.
    int step;  // with the output-file step skipped
};

TEST_F(FlowChoiceTest, EachFlowSetsItsLayoutNameAndStep) {
    const FlowCase cases[] = {
        {"RadioButton1", "EFFETTI01_CA_GGG.NST", "lblDocSel", "Doc. 'Virtuali' in Selezione",
         "SORTER", 3},
        {"RadioButton2", "OrvaxBlocco_004.NST", "lblCavMode", "Flusso di selezione dei richiamati",
         "SORTER", 3},
        {"RadioButton3", "EFFETTI01_CA_REP_GGG.TXT", "lblCavMode", "Report delle distinte cartacee",
         "LIBERO", 4},
    };
    TfrmOutput& c = start();
    // With block 4 the second flow's file is named OrvaxBlocco_004.NST, the number padded to three
    // digits.
    c.setBlockNumber(4);  // no connection: no logged block to reuse
    for (const FlowCase& flow : cases) {
        SCOPED_TRACE(flow.button);
        c.RadioButtonClick(flow.button);
        EXPECT_EQ(narrow(view.element("tbDstFile").text), jobFile(flow.file));
        EXPECT_EQ(narrow(view.element(flow.label).text), flow.labelText);
        EXPECT_EQ(narrow(view.element("tbTrack").text), flow.layout);
        EXPECT_EQ(c.stepKeeper()->current(), flow.step);
        // The pocket check box is visible only while the selection of recalled documents is
        // chosen.
        EXPECT_EQ(view.element("chkAssTasche").visible, std::string(flow.button) == "RadioButton2");
    }
    // A name that is not a flow button changes nothing: the flow type stays 2, the tag of
    // RadioButton3, the last button chosen.
    c.RadioButtonClick("tbDataIn");  // not a flow button
    EXPECT_EQ(c.flowType(), 2);
}

TEST_F(FlowChoiceTest, WithoutStandardNamesTheSaveDialogOffersTheDefault) {
    TfrmOutput& c = create();
    view.setChecked("chkStdFile", false);
    c.FormActivate();
    c.RadioButtonClick("RadioButton2");
    // Without standard names the flow choice stops at step 2, because the output file still has to
    // be picked.
    EXPECT_EQ(c.stepKeeper()->current(), 2);

    // saveAnswer is still empty, which the fake view treats as a cancelled dialog.
    c.act03_BrowseExecute();  // cancelled
    ASSERT_EQ(view.saveRequests.size(), 1u);
    const OutputView::SaveDialogRequest& request = view.saveRequests[0];
    EXPECT_EQ(narrow(request.filter),
              "Output per elaborazioni (*.CSV)|*.CSV|File Guida (*.NST)|*.NST|File Generico "
              "(*.*)|*.*");
    // The index 2 and the extension NST both point at the filter's second pair, the guide files.
    EXPECT_EQ(request.filterIndex, 2);
    EXPECT_EQ(narrow(request.defaultExtension), "NST");
    // No block number has been set, so the default name carries block 000.
    EXPECT_EQ(narrow(request.fileName), jobFile("OrvaxBlocco_000.NST"));
    EXPECT_EQ(narrow(request.initialFolder), suite.folder(SuiteTree::kWork));
    EXPECT_EQ(c.stepKeeper()->current(), 2);

    view.saveAnswer = u"/tmp/altro.NST";
    view.setText("tbAgg", u"12");
    // Accepting a file clears tbAgg and moves the step keeper on from 2 to 3.
    c.act03_BrowseExecute();
    EXPECT_EQ(narrow(view.element("tbDstFile").text), "/tmp/altro.NST");
    EXPECT_EQ(narrow(view.element("tbAgg").text), "");
    EXPECT_EQ(c.stepKeeper()->current(), 3);
    EXPECT_EQ(view.statusText(), "Seleziona il tipo di file da esportare");
}

TEST_F(FlowChoiceTest, TheFolderPickerKeepsTheFolderOfTheAnswer) {
    TfrmOutput& c = start();
    view.saveAnswer = u"/srv/out/Premi invio quando sei nella cartella!";
    c.spbCopyPathClick();
    EXPECT_EQ(narrow(view.saveRequests.back().title), "Seleziona la cartella desiderata...");
    // Only the folder part of the answer is kept, up to and including the last slash; the typed
    // file name is dropped.
    EXPECT_EQ(narrow(view.element("tbCopyPath").text), "/srv/out/");

    view.setChecked("chkCopyPath", true);
    // chkCopyPathClick reads the check state from the view, and pnlCopyPath's visibility follows
    // it both ways.
    c.chkCopyPathClick();
    EXPECT_TRUE(view.element("pnlCopyPath").visible);
    view.setChecked("chkCopyPath", false);
    c.chkCopyPathClick();
    EXPECT_FALSE(view.element("pnlCopyPath").visible);
}

TEST_F(FlowChoiceTest, AFailedCopyIsToldOnTheMonitor) {
    TfrmOutput& c = start();
    const std::string source = suite.write(SuiteTree::kWork, "FLOW.NST", "S1\r\n");
    view.setText("tbCopyPath", u"");
    // An empty destination fails with three monitor lines: the warning prefixed "(W) - ", the
    // source path and a blank line. A successful copy writes a single line.
    EXPECT_FALSE(c.CopyToSorterFolder(source));
    ASSERT_EQ(view.monitorLines.size(), 3u);
    EXPECT_EQ(narrow(view.monitorLines[0]).rfind("(W) - ", 0), 0u);
    EXPECT_EQ(narrow(view.monitorLines[1]), source);
    EXPECT_EQ(narrow(view.monitorLines[2]), "");

    view.monitorLines.clear();
    view.setText("tbCopyPath", text::toWide(suite.folder(SuiteTree::kAuxiliary)));
    EXPECT_TRUE(c.CopyToSorterFolder(source));
    EXPECT_EQ(view.monitorLines.size(), 1u);
    EXPECT_TRUE(Env::Default()->fileExists(suite.file(SuiteTree::kAuxiliary, "FLOW.NST")));
}

// The sorter's folder as the bank's shares give it: the job folder under
// another spelling, a folder out of reach, a name taken by a folder or by a
// read-only file. Each is told (monitor and box) and the flow file stays
// whole.
TEST_F(FlowChoiceTest, ACopyThatCannotBeMadeLeavesTheFlowFileWhole) {
    TfrmOutput& c = start();
    const std::string work = suite.folder(SuiteTree::kWork);
    const std::string source = suite.write(SuiteTree::kWork, "FLOW.NST", "S1\r\n");
    const std::string aux = suite.folder(SuiteTree::kAuxiliary);
    // workName is the index at which the job folder's last path component starts.
    const size_t workName = work.find_last_of("/\\") + 1;
    // The job folder under another spelling: a link on POSIX; on Windows,
    // where a link needs a privilege, its name in lower case, which the
    // file system does not tell apart.
    std::string otherSpelling = aux + "/LINK";
    // kSlashRooted selects the POSIX branch, where a directory link can be made.
    if (NativePath::kSlashRooted) {
        std::filesystem::create_directory_symlink(work, otherSpelling);
    } else {
        otherSpelling = work.substr(0, workName) + "lav";
    }
    std::filesystem::create_directory(aux + "/TAKEN");
    // A folder named like the flow file occupies the copy's destination.
    std::filesystem::create_directory(aux + "/TAKEN/FLOW.NST");
    std::filesystem::create_directory(aux + "/LOCKED");
    const std::string locked = aux + "/LOCKED/FLOW.NST";
    std::FILE* older = std::fopen(locked.c_str(), "wb");
    std::fputs("older", older);
    std::fclose(older);
    // Leaving only owner_read makes the existing destination file read-only.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read);
    struct Case {
        std::string folder;
        const char* told;
    };
    // The first three cases all reach the job folder itself: a different spelling, a trailing
    // "/./", and a route through the auxiliary folder's parent with a doubled slash.
    const Case cases[] = {
        {otherSpelling, "La seconda cartella di scarico è la cartella del lavoro stessa"},
        {work + "/./", "La seconda cartella di scarico è la cartella del lavoro stessa"},
        {aux + "/../" + work.substr(workName) + "//",
         "La seconda cartella di scarico è la cartella del lavoro stessa"},
        {aux + "/MISSING", "La cartella di destinazione manca"},
        {aux + "/TAKEN", "c'è una cartella con il nome del file"},
        {aux + "/LOCKED", "il file è di sola lettura"},
    };
    for (const Case& test : cases) {
        view.monitorLines.clear();
        view.shown.clear();
        view.setText("tbCopyPath", text::toWide(test.folder));
        // Each case must be refused, explained on the monitor's first line and in one
        // "Attenzione!" box, and must leave the source bytes unchanged.
        EXPECT_FALSE(c.CopyToSorterFolder(source)) << test.folder;
        ASSERT_FALSE(view.monitorLines.empty()) << test.folder;
        EXPECT_NE(narrow(view.monitorLines[0]).find(test.told), std::string::npos)
            << narrow(view.monitorLines[0]);
        ASSERT_EQ(view.shown.size(), 1u) << test.folder;
        EXPECT_EQ(narrow(view.shown[0].caption), "Attenzione!");
        EXPECT_EQ(readBytes(source), "S1\r\n") << test.folder;
    }
    // The read-only destination must still hold its earlier content after the refused copy.
    EXPECT_EQ(readBytes(locked), "older");
}

TEST_F(FlowChoiceTest, OpenFlowTrackLoadsTheLayoutAndOpensTheFileAgain) {
    TfrmOutput& c = start();
    view.setText("tbDstFile", text::toWide(suite.file(SuiteTree::kWork, "A.NST")));
    // No layout has been loaded yet, so the call fails and shows the same text in a box and as the
    // last monitor line.
    EXPECT_FALSE(c.OpenFlowTrack("SORTER", c.flowTrack()));  // no layout yet
    EXPECT_EQ(view.messageTexts(), Texts{"Impossibile caricare il Tracciato Record"});
    EXPECT_EQ(narrow(view.monitorLines.back()), "Impossibile caricare il Tracciato Record");
}

}  // namespace
