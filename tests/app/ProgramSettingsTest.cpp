/*
 * Checks how the settings page is kept in a settings file of the suite's auxiliary folder:
 * start-up reads the file into the page's up-downs, copy box and folder box, and FormDestroy
 * writes them back as five CRLF-ended KEY=value lines. A parameterised suite feeds one file at a
 * time through start-up and checks every element it sets. The other tests cover a round trip
 * through a second controller, a folder too long for a line, reloading, files that cannot be read
 * or created, the number reader on its own, and two savers racing on one path.
 */
#include "app/ProgramSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>

#include "ControllerFixture.h"
#include "support/BarrierStart.h"
#include "support/TempDir.h"

namespace {

// What a save writes while the page holds its defaults: RES 24, FST 3, LST 22, CPY 0 and an empty
// PTH.
const std::string kDefaults = "RES=24\r\nFST=3\r\nLST=22\r\nCPY=0\r\nPTH=\r\n";

// Adds a start from given file bytes and a short read of an up-down's position to the controller
// fixture.
class SettingsTest : public ControllerTest {
protected:
    // The page after a start-up that read a settings file of these bytes.
    RecordingView& startWith(const std::string& bytes) {
        // The file must exist before start(), because the start-up is what reads it.
        suite.write(SuiteTree::kAuxiliary, "ExportOrvax-EFFETTI01_CA.PRS", bytes);
        start();
        return view;
    }

    int position(const char* name) { return view.element(name).position; }
};

// With no file, start-up shows no message and the page keeps its defaults. FormDestroy then writes
// those defaults.
TEST_F(SettingsTest, WithoutAFileThePageKeepsItsDefaultsAndTheyAreWritten) {
    start();
    EXPECT_TRUE(view.shown.empty());
    EXPECT_EQ(position("udResi"), 24);
    controller->FormDestroy();
    EXPECT_EQ(readBytes(settingsFile()), kDefaults);
}

TEST_F(SettingsTest, RoundTripThroughTheFile) {
    start();
    view.element("udResi").position = 30;
    view.element("tbFirstPkt").position = 4;  // the up-down by its edit's name
    view.element("udLast").position = 20;
    view.element("chkCopyPath").checked = true;
    view.element("tbCopyPath").text = u"/srv/sorter";
    view.element("udDistinta").position = 5;  // not saved
    controller->FormDestroy();
    EXPECT_EQ(readBytes(settingsFile()),
              "RES=30\r\nFST=4\r\nLST=20\r\nCPY=1\r\nPTH=/srv/sorter\r\n");

    // A second controller on a fresh view and the same suite home reads the file back, as the next
    // run of the program would.
    RecordingView next;
    TfrmOutput again(next, suite.home(), &env);
    again.FormCreate();
    EXPECT_EQ(next.element("udResi").position, 30);
    EXPECT_EQ(next.element("udFirst").position, 4);
    EXPECT_EQ(next.element("udLast").position, 20);
    EXPECT_TRUE(next.element("chkCopyPath").checked);
    EXPECT_EQ(narrow(next.element("tbCopyPath").text), "/srv/sorter");
    // The fresh page shows 1 here, so the 5 set before was not carried through the file.
    EXPECT_EQ(next.element("udDistinta").position, 1);
}

// One file's bytes and what the page must show after a start-up reads it. Any field the file
// leaves alone is expected at its default.
struct LineCase {
    std::string name;
    std::string file;
    int resi;
    int first;
    int last;
    bool copy;
    std::string folder;
};

// Lets gtest name a failing parameter by its case name instead of dumping its bytes.
void PrintTo(const LineCase& c, std::ostream* out) {
    *out << c.name;
}

class SettingsLineTest : public SettingsTest, public testing::WithParamInterface<LineCase> {};

TEST_P(SettingsLineTest, ReadsAsTheFileSays) {
    const LineCase& c = GetParam();
    startWith(c.file);
    EXPECT_EQ(position("udResi"), c.resi);
    EXPECT_EQ(position("udFirst"), c.first);
    EXPECT_EQ(position("udLast"), c.last);
    EXPECT_EQ(view.element("chkCopyPath").checked, c.copy);
    // The folder's panel shows what the box says.
    EXPECT_EQ(view.element("pnlCopyPath").visible, c.copy);
    EXPECT_EQ(narrow(view.element("tbCopyPath").text), c.folder);
    EXPECT_TRUE(view.shown.empty());
}

// "PTH=" plus these 78 characters fills one 82-character piece. The following "yyyy" comes as a
// piece of its own, which matches no key, so the folder keeps only the x's and RES=9 still reads.
const std::string k78(78, 'x');

// The bounds come from the out-of-range row: RES 0 becomes 1, FST 101 becomes 100 and LST 80
// becomes 64. A key matches only as the whole text before '=', so RE and RESI are ignored.
const LineCase kLineCases[] = {
    {"KeysIgnoreCase", "res=30\r\nFsT=5\r\nlst=40\r\ncpy=1\r\npth=/a\r\n", 30, 5, 40, true, "/a"},
    {"ABlankFirstIsAComment", " RES=30\r\n", 24, 3, 22, false, ""},
    {"ASemicolonFirstIsAComment", ";RES=30\r\n\r\nFST=6\r\n", 24, 6, 22, false, ""},
    {"OtherKeysAreIgnored", "XYZ=1\r\nRE=5\r\nRESI=7\r\n", 24, 3, 22, false, ""},
    {"LineEndsNeedNoCarriageReturn", "RES=31\nFST=7", 31, 7, 22, false, ""},
    {"CopyIsAnyNonZeroNumber", "CPY=2\r\n", 24, 3, 22, true, ""},
    {"CopyWithoutDigitsUnchecks", "CPY=1\r\nCPY=abc\r\n", 24, 3, 22, false, ""},
    {"TheLastValueWins", "PTH=/first\r\nRES=40\r\nPTH=/second\r\nRES=41\r\n", 41, 3, 22, false,
     "/second"},
    {"NumbersTakeBlanksSignAndLeadingDigits", "RES=  +7x\r\nFST=12.9\r\n", 7, 12, 22, false, ""},
    {"NoDigitsGiveTheLowestPocket", "FST=\r\n", 24, 1, 22, false, ""},
    {"OutOfRangeComesToTheNearestBound", "RES=0\r\nFST=101\r\nLST=80\r\n", 1, 100, 64, false, ""},
    {"NegativeAndHugeNumbersAreBounded", "RES=-5\r\nFST=99999999999999999999\r\n", 1, 100, 22,
     false, ""},
    {"TheFolderIsTheRestOfTheLineUnchanged", "PTH= /srv/a b \r\n", 24, 3, 22, false, " /srv/a b "},
    {"ControlCharactersReadAsBlanks", std::string("PTH=/a\tb\x01") + "\r\n", 24, 3, 22, false,
     "/a b "},
    {"ALongLineIsReadInPiecesOf82", "PTH=" + k78 + "yyyy\r\nRES=9\r\n", 9, 3, 22, false, k78},
};

// Each case runs under its own name field, so that a failure points at the rule it breaks.
INSTANTIATE_TEST_SUITE_P(Lines, SettingsLineTest, testing::ValuesIn(kLineCases),
                         [](const testing::TestParamInfo<LineCase>& info) {
                             return info.param.name;
                         });

TEST_F(SettingsTest, ALongFolderIsCutToTheLineAndComesBackShortened) {
    start();
    const std::string folder = '/' + std::string(99, 'd');
    view.element("tbCopyPath").text = text::toWide(folder);
    controller->FormDestroy();
    // 4 characters of key plus 76 of folder make 80, and with CRLF the line is 82, so it reads
    // back in one piece.
    const std::string expectedLine = "PTH=" + folder.substr(0, 76);
    EXPECT_EQ(readBytes(settingsFile()),
              "RES=24\r\nFST=3\r\nLST=22\r\nCPY=0\r\n" + expectedLine + "\r\n");

    RecordingView next;
    TfrmOutput again(next, suite.home(), &env);
    again.FormCreate();
    EXPECT_EQ(narrow(next.element("tbCopyPath").text), folder.substr(0, 76));
}

// Loading again (as recalling the settings would) takes the panel along
// both ways, as the box changes.
TEST_F(SettingsTest, TheCopyFolderPanelFollowsEveryLoading) {
    startWith("CPY=1\r\nPTH=/srv/sorter\r\n");
    EXPECT_TRUE(view.element("pnlCopyPath").visible);
    // Rewriting the file and calling LoadSettings again must uncheck the box and hide the panel.
    suite.write(SuiteTree::kAuxiliary, "ExportOrvax-EFFETTI01_CA.PRS", "CPY=0\r\n");
    controller->LoadSettings();
    EXPECT_FALSE(view.element("chkCopyPath").checked);
    EXPECT_FALSE(view.element("pnlCopyPath").visible);
    // CPY=5 checks the box, since any non-zero number counts as on.
    suite.write(SuiteTree::kAuxiliary, "ExportOrvax-EFFETTI01_CA.PRS", "CPY=5\r\n");
    controller->LoadSettings();
    EXPECT_TRUE(view.element("pnlCopyPath").visible);
}

// A folder standing where the file should be makes the save fail. The failure shows one message
// with the error icon and an OK button.
TEST_F(SettingsTest, AFileThatCannotBeCreatedIsReportedWithErrore) {
    start();
    std::filesystem::create_directory(settingsFile());  // a folder in the file's place
    controller->FormDestroy();
    ASSERT_EQ(view.shown.size(), 1u);
    EXPECT_EQ(narrow(view.shown[0].text), "Apertura di " + settingsFile() + "\r\n non riuscita");
    EXPECT_EQ(narrow(view.shown[0].caption), "Errore");
    EXPECT_EQ(view.shown[0].flags, ModalMessageBox::kIconError | ModalMessageBox::kOk);
    // The failed save leaves whatever stands in the file's place as it was.
    EXPECT_TRUE(std::filesystem::is_directory(settingsFile()));
}

// The same folder in place before start-up makes the read fail without a message, and the defaults
// stay.
TEST_F(SettingsTest, AnUnreadableFileKeepsTheDefaultsSilently) {
    std::filesystem::create_directory(settingsFile());
    start();
    EXPECT_TRUE(view.shown.empty());
    EXPECT_EQ(position("udResi"), 24);
}

TEST(ProgramSettingsNumberTest, ReadsLikeTheSuite) {
    // The reader skips leading blanks, takes one sign and then the leading digits. A sign followed
    // by a blank gives 0, and values outside int come to INT_MAX or INT_MIN.
    const std::pair<const char*, int> cases[] = {
        {"42", 42},
        {"  42", 42},
        {"-3", -3},
        {"+8", 8},
        {"", 0},
        {"abc", 0},
        {"7abc", 7},
        {" - 3", 0},
        {"00012", 12},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"-99999999999", -2147483647 - 1},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(ProgramSettings::readNumber(text), value) << text;
    }
}

}  // namespace

namespace {

// Two programs of one suite home save the settings at the same moment, again
// and again: neither fails, and the file is always one of them whole.
TEST_F(SettingsTest, TwoProgramsSavingAtOnceNeverFailNorMixTheirLines) {
    constexpr int kRounds = 50;
    RecordingView first;
    RecordingView second;
    // The two pages differ only in RES, so the first line tells which saver's file survived.
    first.element("udResi").position = 30;
    second.element("udResi").position = 31;
    const std::string path = settingsFile();
    int failures = 0;
    for (int round = 0; round < kRounds; ++round) {
        bool mine = true;
        bool other = true;
        startTogether([&] { mine = ProgramSettings(first, &env).save(path); },
                      [&] { other = ProgramSettings(second, &env).save(path); });
        failures += mine ? 0 : 1;
        failures += other ? 0 : 1;
        const std::string bytes = readBytes(path);
        // The file must start with a whole RES line of one saver and hold exactly five newlines,
        // which proves it was never a mixture of the two.
        EXPECT_TRUE(bytes.starts_with("RES=30\r\nFST=") || bytes.starts_with("RES=31\r\nFST="))
            << bytes;
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 5) << bytes;
    }
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(first.shown.empty() && second.shown.empty());
    // After all rounds, no file with the .part extension may be left beside the settings file.
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(path).parent_path())) {
        EXPECT_NE(entry.path().extension(), ".part") << entry.path();
    }
}

}  // namespace
