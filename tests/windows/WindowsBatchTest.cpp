// ExportOrvaxBatch.exe as a Windows program, started as an operator's
// script starts it, its output redirected to files: UTF-8 text with CR LF
// line ends; and the block's flow file held open by the sorter while the
// same block is extracted again: told, nothing lost, settled later.
#include <gtest/gtest.h>

#include <string>

#include "app/JobFixture.h"
#include "core/ProductVersion.h"
#include "core/Text.h"
#include "platform/Env.h"
#include "support/TempDir.h"
#include "windows/ProgramRun.h"
#include "windows/SorterHold.h"

namespace {

// The batch program with the arguments, its output in the folder.
ProgramRun batch(const std::string& arguments, const TempDir& output, const std::string& name) {
    const std::u16string line =
        u"\"" + text::toWide(ORVAX_BATCH_PROGRAM) + u"\" " + text::toWide(arguments);
    return ProgramRun(std::wstring(line.begin(), line.end()), output.file(name));
}

// A text of the program (its code page) as the bytes the program prints.
std::string printed(const std::string& narrow) {
    return text::toUtf8(text::toWide(narrow));
}

class VaultConnectionWindowsBatchTest : public JobTest {
protected:
    VaultConnectionWindowsBatchTest() {
        users.exec("INSERT INTO auth_users VALUES ('" +
                   text::toNarrow(Env::Default()->loginName()) + "', 'Batch')");
        insert({document("2024-03-01", 10), document("2024-03-02", 11)});
    }

    ProgramRun run(const std::string& name) {
        return batch("--flow 1 --home \"" + suite.home() + "\" --from 01/03/2024 --to 05/03/2024",
                     output, name);
    }

    std::string jobFile(const std::string& name) const {
        return suite.folder(SuiteTree::kWork) + "\\EFFETTI01_CA\\240531\\" + name;
    }

    TempDir output;
};

}  // namespace

TEST(WindowsBatch, VersionRedirectedToAFileEndsItsLineWithCrLf) {
    const TempDir output;
    const ProgramRun run = batch("--version", output, "version.txt");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, std::string("ExportOrvaxBatch ") + ProductVersion::text() + "\r\n");
    EXPECT_EQ(run.err, "");
}

// Block 1 written, a document added to its dates, the sorter reading the
// file: extracting block 1 again logs it and says the file could not be
// replaced; the sorter's file keeps every byte and the new one stays whole
// under its staging name. Once the sorter lets go, the next run puts it in
// place and tells so, in UTF-8.
TEST_F(VaultConnectionWindowsBatchTest,
       ExtractingABlockAgainWhileTheSorterReadsItsFileLosesNothing) {
    ASSERT_EQ(run("first.txt").exitCode, 0);
    const std::string flow = jobFile("OrvaxBlocco_001.NST");
    const std::string first = readBytes(flow);
    ASSERT_EQ(first, sorterFlowRecord("S1001", "02", "02", "02", "02") +
                         sorterFlowRecord("S1002", "03", "03", "03", "03"));
    insert({document("2024-03-03", 12)});

    SorterHold sorter(flow);
    ASSERT_TRUE(sorter.holds());
    const ProgramRun again = run("again.txt");
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.out.find(printed("Il blocco 1 è registrato ma il file di scarico non ha "
                                     "potuto sostituire OrvaxBlocco_001.NST, forse aperto da un "
                                     "altro programma (la selezionatrice)")),
              std::string::npos)
        << again.out;
    EXPECT_EQ(readBytes(flow), first);
    std::vector<std::string> staged;
    for (const std::string& name : Env::Default()->listDirectory(jobFile(""))) {
        if (name.ends_with(".part")) {
            staged.push_back(name);
        }
    }
    ASSERT_EQ(staged.size(), 1u);
    const std::string third = first + sorterFlowRecord("S1003", "04", "04", "04", "04");
    EXPECT_EQ(readBytes(jobFile(staged[0])), third);
    EXPECT_EQ(db.scalar("SELECT Num_Documenti FROM Orvax WHERE Progr = 1"), "3");

    sorter.release();
    const ProgramRun settled = run("settled.txt");
    EXPECT_EQ(settled.exitCode, 0) << settled.err;
    EXPECT_NE(settled.out.find(printed("è stato messo al suo posto")), std::string::npos)
        << settled.out;
    EXPECT_NE(settled.out.find("\r\n"), std::string::npos);
    EXPECT_EQ(settled.out.find('\xE8'), std::string::npos) << "not UTF-8: " << settled.out;
    EXPECT_EQ(readBytes(flow), third);
    EXPECT_FALSE(Env::Default()->fileExists(jobFile(staged[0])));
}
