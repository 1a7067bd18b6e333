/*
 * Checks KroDir, which reads the six slot folders of a suite from its PERCORSI.PAT paths file,
 * checks that each line is a rooted path, and records each failure as a bit of its status. Each
 * test builds a fresh SuiteTree on disk, edits or rewrites the paths file, and then constructs a
 * KroDir on the suite's home, so all reading happens in the constructor. Two TestEnv subclasses
 * change what the reader sees: one reports the tests' drive and share paths as existing folders,
 * and the other replaces the current directory. Status values are compared whole, as masks built
 * with bits().
 */
#include "environment/KroDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/Text.h"
#include "platform/NativePath.h"
#include "support/SuiteTree.h"
#include "support/TestEnv.h"

namespace {

// Status value with the given bits set.
uint32_t bits(std::initializer_list<int> numbers) {
    // Builds the mask by OR-ing one shifted bit per number, so bits({2, 6}) is 4 | 64 = 68; a
    // repeated number changes nothing, and each number must lie in 0 to 31.
    uint32_t value = 0;
    for (int n : numbers) {
        value |= 1u << n;
    }
    return value;
}

// The real system, where Windows paths (C:\..., \\host\...) also exist, so
// that slots can hold them on this machine.
class WindowsPathsEnv : public TestEnv {
public:
    // Existence is claimed before the real system is asked, so a check that includes the existence
    // test passes for these paths on any machine.
    bool fileExists(const std::string& path) override {
        return isWindowsPath(path) || TestEnv::fileExists(path);
    }
    bool isDirectory(const std::string& path) override {
        return isWindowsPath(path) || TestEnv::isDirectory(path);
    }

private:
    // The share and the drive folder the tests name, and nothing of the
    // real drives, where the suite's own folders are on Windows.
    static bool isWindowsPath(const std::string& path) {
        return path.starts_with("\\\\") || path.starts_with("C:\\VAULT");
    }
};

// The real system whose current directory is another folder.
class CurrentDirectoryEnv : public TestEnv {
public:
    explicit CurrentDirectoryEnv(std::string current) : current_(std::move(current)) {}
    // Returned in place of the process's directory, which KroDir falls back on when it is given
    // neither a home nor a subfolder.
    std::string currentDirectory() override { return current_; }

private:
    std::string current_;
};

std::string folder(const SuiteTree& suite, int slot) {
    // Casts the int loop index to SuiteTree's slot type, so the comparisons hold only while
    // SuiteTree numbers its folders in KroDir's slot order.
    return suite.folder(static_cast<SuiteTree::Slot>(slot));
}

}  // namespace

TEST(KroDir, ReadsTheSixFoldersOfTheSuite) {
    SuiteTree suite;
    KroDir paths(suite.home());
    // A complete suite sets no bit at all, and the name is fixed regardless of the home.
    EXPECT_EQ(paths.status().value(), 0u);
    EXPECT_STREQ(paths.name(), "KroDir");
    EXPECT_EQ(paths.homeDirectory(), suite.home());
    // Every slot from 0 to kFolderSlots - 1 matches the suite's folder in both its narrow and its
    // wide form.
    for (int slot = 0; slot < KroDir::kFolderSlots; ++slot) {
        EXPECT_EQ(paths.directory(slot), folder(suite, slot)) << slot;
        EXPECT_EQ(paths.directoryW(slot), text::toWide(folder(suite, slot))) << slot;
    }
    // Index 6 and index -1 lie outside the folder slots and yield nullopt instead of a path.
    EXPECT_EQ(paths.directory(6), std::nullopt);
    EXPECT_EQ(paths.directory(-1), std::nullopt);
    EXPECT_EQ(paths.directoryW(6), std::nullopt);
}

TEST(KroDir, HomeDirectoryFromSourceAndSubfolderOrTheCurrentDirectory) {
    SuiteTree suite;
    // Moving the paths file into SUB shows that it is looked up in the home joined with the
    // subfolder, not in the home alone.
    std::filesystem::create_directory(suite.home() + "/SUB");
    std::filesystem::rename(suite.home() + "/PERCORSI.PAT", suite.home() + "/SUB/PERCORSI.PAT");
    KroDir joined(suite.home(), "SUB");
    EXPECT_EQ(joined.homeDirectory(), nativePath(suite.home() + "/SUB"));
    EXPECT_EQ(joined.status().value(), 0u);

    CurrentDirectoryEnv env(nativePath(suite.home() + "/SUB"));
    // With neither a home nor a subfolder, the env's current directory becomes the home, and the
    // paths file found there still fills the slots.
    KroDir current({}, {}, &env);
    EXPECT_EQ(current.homeDirectory(), nativePath(suite.home() + "/SUB"));
    EXPECT_EQ(current.directory(KroDir::kWork), suite.folder(SuiteTree::kWork));
}

TEST(KroDir, MissingPathsFileLeavesSlotsZeroToFourUndefined) {
    SuiteTree suite;
    std::filesystem::remove(suite.home() + "/PERCORSI.PAT");
    KroDir paths(suite.home());
    // Without the file, bits 0 to 4 and bit 6 are set. Bit 5 stays clear because the pattern slot
    // remains defined and empty.
    EXPECT_EQ(paths.status().value(), bits({0, 1, 2, 3, 4, 6}));
    // reload(false) reports 0 when no paths file can be read.
    EXPECT_EQ(paths.reload(false), 0);
    EXPECT_EQ(paths.directory(KroDir::kWork), std::nullopt);
    // The pattern slot is optional: defined and empty.
    EXPECT_EQ(paths.directory(KroDir::kPatterns), "");
}

TEST(KroDir, PathsFileIsFoundWithoutExtensionOrInAnotherCase) {
    // Each spelling gets its own fresh suite, so one rename cannot carry over to the next.
    for (const char* name : {"PERCORSI", "percorsi.pat", "Percorsi"}) {
        SuiteTree suite;
        std::filesystem::rename(suite.home() + "/PERCORSI.PAT", suite.home() + "/" + name);
        KroDir paths(suite.home());
        EXPECT_EQ(paths.status().value(), 0u) << name;
        EXPECT_EQ(paths.directory(KroDir::kAuxiliary), suite.folder(SuiteTree::kAuxiliary));
    }
}

TEST(KroDir, PathsFileThatIsADirectoryGivesWayToPercorsi) {
    SuiteTree suite;
    std::filesystem::rename(suite.home() + "/PERCORSI.PAT", suite.home() + "/PERCORSI");
    // A directory called PERCORSI.PAT cannot be read as the file, so the lookup moves on to the
    // extensionless PERCORSI that holds the real lines.
    std::filesystem::create_directory(suite.home() + "/PERCORSI.PAT");
    KroDir paths(suite.home());
    EXPECT_EQ(paths.status().value(), 0u);
}

TEST(KroDir, LinesDecideTheSlots) {
    SuiteTree suite;
    const std::string par = suite.folder(SuiteTree::kParameters);
    const std::string lav = suite.folder(SuiteTree::kWork);
    const std::string qry = suite.folder(SuiteTree::kQueries);
    const std::string usr = suite.folder(SuiteTree::kUserData);
    const std::string aux = suite.folder(SuiteTree::kAuxiliary);
    const std::string pat = suite.folder(SuiteTree::kPatterns);
    // Each case gives the raw bytes of the paths file, so line ends, blanks and stray bytes reach
    // the reader exactly as written, and the whole status value is expected back.
    struct Case {
        const char* what;
        std::string bytes;
        uint32_t status;
    } cases[] = {
        {"LF only, last line without end",
         par + "\n" + lav + "\n" + qry + "\n" + usr + "\n" + aux + "\n" + pat, 0},
        {"trailing separators", pathsFile({par + "/", lav + "/", qry, usr, aux, pat}), 0},
        {"lines after the sixth ignored",
         pathsFile({par, lav, qry, usr, aux, pat, "garbage", "*?"}), 0},
        {"five lines", pathsFile({par, lav, qry, usr, aux}), bits({5})},
        {"empty sixth line", pathsFile({par, lav, qry, usr, aux, ""}), 0},
        {"empty third line", pathsFile({par, lav, "", usr, aux, pat}), bits({2, 6})},
        {"relative paths", pathsFile({".\\PAR", "LAV", "./QRY", "..\\USR", "AUS", "PAT"}),
         bits({0, 1, 2, 3, 4, 5, 6})},
        {"a folder that does not exist", pathsFile({par, lav + "X", qry, usr, aux, pat}),
         bits({1, 6})},
        {"the last folder does not exist", pathsFile({par, lav, qry, usr, aux, pat + "X"}),
         bits({5, 7})},
        // Windows drops a name's trailing blanks: "LAV " is the folder LAV there.
        {"blanks are part of the path", pathsFile({par, lav + " ", qry, usr, aux, pat}),
         NativePath::kSlashRooted ? bits({1, 6}) : 0},
        {"binary bytes read as blanks",
         pathsFile({par, lav, std::string("\x01\x80", 2) + qry, usr, aux, pat}), bits({2, 6})},
        {"empty file", "", bits({0, 1, 2, 3, 4, 5, 6})},
        {"a Ctrl-Z ends the file", pathsFile({par, lav}) + "\x1A" + pathsFile({qry}),
         bits({2, 3, 4, 5, 6})},
    };
    // The suite is reused, and each case overwrites the whole file before a fresh KroDir reads it.
    // Traced examples: a relative line such as LAV fails the root check, so every bit from 0 to 6
    // is set, bit 5 included. A Ctrl-Z after two lines ends the reading and leaves slots 2 to 5
    // undefined. A missing pattern folder sets bit 5 with bit 7 but not bit 6, which in these
    // cases accompanies only bits 0 to 4.
    for (const Case& c : cases) {
        suite.writeInHome("PERCORSI.PAT", c.bytes);
        KroDir paths(suite.home());
        EXPECT_EQ(paths.status().value(), c.status) << c.what;
    }
}

TEST(KroDir, EmptyLineKeepsTheSlotAsItWas) {
    SuiteTree suite;
    // An empty sixth line leaves the pattern slot defined and empty, with no bit set.
    suite.paths[KroDir::kPatterns] = "";
    suite.writePaths();
    KroDir paths(suite.home());
    EXPECT_EQ(paths.status().value(), 0u);
    EXPECT_EQ(paths.directory(KroDir::kPatterns), "");

    // Dropping the sixth line instead leaves the slot undefined and sets bit 5, whose text names
    // the pattern folder.
    suite.paths.pop_back();
    suite.writePaths();
    KroDir fiveLines(suite.home());
    EXPECT_EQ(fiveLines.directory(KroDir::kPatterns), std::nullopt);
    EXPECT_STREQ(fiveLines.errorText(5), "Dir dei pattern non definita");
}

TEST(KroDir, RefusesBadCharactersAndMalformedWindowsPaths) {
    SuiteTree suite;
    KroDir paths(suite.home());
    const std::string lav = suite.folder(SuiteTree::kWork);
    for (const char* bad : {"*", "?", "|", "<", ">"}) {
        // With false, isValidPath skips the existence test, so only the characters decide the
        // result.
        EXPECT_FALSE(paths.isValidPath(lav + bad, false)) << bad;
    }
    // A drive path needs a letter, a colon and a backslash. A share needs two leading backslashes
    // and passes even with only a host. A slash-rooted path passes only where
    // NativePath::kSlashRooted holds. Paths with a single leading backslash, relative paths and
    // the empty path all fail.
    struct Case {
        const char* path;
        bool valid;
    } cases[] = {
        {"C:\\VAULT\\LAV", true},
        {"c:\\", true},
        {"C:\\A:B", false},
        {"C:VAULT", false},
        {"C:/VAULT", false},
        {"1:\\VAULT", false},
        {"\\\\host\\share\\LAV", true},
        {"\\\\host", true},
        {"\\VAULT", false},
        {"VAULT\\LAV", false},
        {".\\LAV", false},
        {"C:\\VAULT?", false},
        {"/srv/vault", NativePath::kSlashRooted},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(paths.isValidPath(c.path, false), c.valid) << c.path;
    }
    // None of these checks alters the status, which is still 0 after the loop.
    EXPECT_EQ(paths.status().value(), 0u);
}

TEST(KroDir, ExistenceTestSetsAndClearsBit7) {
    SuiteTree suite;
    KroDir paths(suite.home());
    // With the existence test, a missing folder sets bit 7 and a later passing check clears it,
    // yet errorText for bit 7 is still the generic text.
    EXPECT_FALSE(paths.isValidPath(suite.home() + "/NOWHERE", true));
    EXPECT_TRUE(paths.status().test(KroDir::kMissingPathBit));
    EXPECT_STREQ(paths.errorText(7), "Errore non definito ");
    EXPECT_TRUE(paths.isValidPath(suite.home(), true));
    EXPECT_FALSE(paths.status().test(KroDir::kMissingPathBit));
}

TEST(KroDir, SetDirectoryChecksThePathAndRecomputesBit6) {
    SuiteTree suite;
    KroDir paths(suite.home());
    // Index 6 and index -1 are outside the folder slots and are refused before any path is
    // checked.
    EXPECT_FALSE(paths.setDirectory(6, suite.home()));
    EXPECT_FALSE(paths.setDirectory(-1, suite.home()));

    // A relative path still makes setDirectory return true. It raises bits 2 and 6, while slotText
    // keeps the folder that was there before.
    EXPECT_TRUE(paths.setDirectory(KroDir::kQueries, "QRY"));
    EXPECT_EQ(paths.status().value(), bits({2, 6}));
    EXPECT_EQ(paths.slotText(KroDir::kQueries), suite.folder(SuiteTree::kQueries));

    // A valid absolute path clears bit 2, and bit 6 is recomputed to clear with it.
    EXPECT_TRUE(paths.setDirectory(KroDir::kQueries, suite.home()));
    EXPECT_EQ(paths.status().value(), 0u);
    EXPECT_EQ(paths.directory(KroDir::kQueries), suite.home());

    // For the optional pattern slot, a relative path raises only bit 5, and bit 6 stays clear.
    EXPECT_TRUE(paths.setDirectory(KroDir::kPatterns, "nowhere"));
    EXPECT_EQ(paths.status().value(), bits({5}));

    const std::u16string wide = text::toWide(suite.folder(SuiteTree::kPatterns));
    // The wide setter goes through the same check, so the valid folder clears bit 5 again.
    EXPECT_TRUE(paths.setDirectoryW(KroDir::kPatterns, wide));
    EXPECT_EQ(paths.status().value(), 0u);
}

TEST(KroDir, PathLongerThanASlotIsRefusedNotCut) {
    SuiteTree suite;
    // An existing folder whose path has 261 characters, and one of 260.
    const std::string base = suite.home() + "/";
    // The base must be shorter than 260 characters so both counts are positive. The 260-character
    // path is accepted whole, while the 261-character one leaves the auxiliary slot undefined and
    // sets bits 4 and 6.
    const std::string longest = base + std::string(260 - base.size(), 'L');
    const std::string tooLong = base + std::string(261 - base.size(), 'L');
    std::filesystem::create_directory(longest);
    std::filesystem::create_directory(tooLong);
    suite.paths[KroDir::kQueries] = longest;
    suite.paths[KroDir::kAuxiliary] = tooLong;
    suite.writePaths();
    KroDir paths(suite.home());
    EXPECT_EQ(paths.directory(KroDir::kQueries), longest);
    EXPECT_EQ(paths.directory(KroDir::kAuxiliary), std::nullopt);
    EXPECT_EQ(paths.status().value(), bits({4, 6}));
}

TEST(KroDir, OverlongLineIsReadInPieces) {
    SuiteTree suite;
    // 300 characters: the first 264 are line 0, the rest is line 1.
    const std::string overlong = suite.folder(SuiteTree::kParameters) + std::string(300, ' ');
    suite.paths[KroDir::kParameters] = overlong.substr(0, 300);
    suite.writePaths();
    KroDir paths(suite.home());
    EXPECT_TRUE(paths.status().test(KroDir::kParameters));
    EXPECT_TRUE(paths.status().test(KroDir::kWork));
    EXPECT_TRUE(paths.status().test(KroDir::kNoPathsFileBit));
    EXPECT_EQ(paths.directory(KroDir::kQueries), suite.folder(SuiteTree::kWork));
}

TEST(KroDir, RootLengthOfEachForm) {
    struct Case {
        const char* path;
        int length;
    } cases[] = {
        {"C:\\VAULT\\LAV", 2},
        {"C:", 2},
        {"\\\\host\\share\\VAULT\\LAV", 12},
        {"\\\\host\\share\\", 12},
        {"\\\\host\\share", 12},
        {"\\\\host", 6},
        {"a\\b", 0},
        {"/srv/vault", 1},
        {"VAULT", -1},
        {"\\VAULT", -1},
        {"C", -1},
        {"", -1},
    };
    for (const Case& c : cases) {
        // -1 marks a path with no recognised root. A share's root spans the two backslashes, the
        // host, a backslash and the share, so 2 + 4 + 1 + 5 = 12, and a trailing separator is not
        // counted.
        EXPECT_EQ(KroDir::rootLength(c.path), c.length) << c.path;
    }
}

TEST(KroDir, RootAndRemainderOfWindowsSlots) {
    SuiteTree suite;
    WindowsPathsEnv env;
    // The env makes these drive and share paths pass the existence checks on any machine.
    KroDir paths(suite.home(), {}, &env);
    ASSERT_TRUE(paths.setDirectory(KroDir::kWork, "\\\\host\\share\\VAULT\\LAV"));
    ASSERT_TRUE(paths.setDirectory(KroDir::kParameters, "C:\\VAULT"));
    ASSERT_TRUE(paths.setDirectory(KroDir::kQueries, "\\\\host\\share"));
    EXPECT_EQ(paths.status().value(), 0u);

    EXPECT_EQ(paths.rootOf(KroDir::kWork), "\\\\host\\share");
    // rootOf leaves the root it found in the scratch slot, where slotText can read it.
    EXPECT_EQ(paths.slotText(KroDir::kScratch), "\\\\host\\share");
    EXPECT_EQ(paths.pathAfterRoot(KroDir::kWork), "\\VAULT\\LAV");
    // With false, a share path yields nullopt, while the drive path below loses its drive and
    // returns the rest.
    EXPECT_EQ(paths.directory(KroDir::kWork, false), std::nullopt);
    EXPECT_EQ(paths.directoryW(KroDir::kWork, false), std::nullopt);

    EXPECT_EQ(paths.rootOf(KroDir::kParameters), "C:");
    EXPECT_EQ(paths.pathAfterRoot(KroDir::kParameters), "\\VAULT");
    EXPECT_EQ(paths.directory(KroDir::kParameters, false), "\\VAULT");
    EXPECT_EQ(paths.directoryW(KroDir::kParameters, false), u"\\VAULT");

    // A share named alone is its own root.
    EXPECT_EQ(paths.rootOf(KroDir::kQueries), "\\\\host\\share");
    // Nothing follows the share, so the remainder is the empty string and not nullopt.
    EXPECT_EQ(paths.pathAfterRoot(KroDir::kQueries), "");
}

TEST(KroDir, RootAndRemainderOfPosixSlots) {
    // On drive-rooted systems the suite's folders cannot have a slash root, so the test is skipped
    // there.
    if (!NativePath::kSlashRooted) {
        GTEST_SKIP()
            << "the suite's folders have drive roots here (RootAndRemainderOfWindowsSlots)";
    }
    SuiteTree suite;
    KroDir paths(suite.home());
    const std::string lav = suite.folder(SuiteTree::kWork);
    // A POSIX slot's root is the single slash and the remainder is the path without it. With
    // false, the full path comes back.
    EXPECT_EQ(paths.rootOf(KroDir::kWork), "/");
    EXPECT_EQ(paths.pathAfterRoot(KroDir::kWork), lav.substr(1));
    EXPECT_EQ(paths.directory(KroDir::kWork, false), lav);
    EXPECT_EQ(paths.rootOf(KroDir::kHome), "/");

    paths.setDirectory(KroDir::kQueries, "nowhere");
    // A refused path leaves the slot undefined, so its root and remainder are nullopt, just as for
    // the out-of-range index 9.
    EXPECT_EQ(paths.rootOf(KroDir::kQueries), std::nullopt);
    EXPECT_EQ(paths.pathAfterRoot(KroDir::kQueries), std::nullopt);
    EXPECT_EQ(paths.rootOf(9), std::nullopt);
}

TEST(KroDir, SavedSlotsReadBackTheSame) {
    SuiteTree suite;
    suite.paths[KroDir::kQueries] = "nowhere";
    suite.writePaths();
    KroDir paths(suite.home());
    ASSERT_EQ(paths.status().value(), bits({2, 6}));
    // reload(true) writes the slots back and returns 1. The undefined queries slot is saved as an
    // empty line, which keeps it undefined when read again, so bits 2 and 6 return.
    EXPECT_EQ(paths.reload(true), 1);
    const std::string saved = readBytes(suite.home() + "/PERCORSI.PAT");
    EXPECT_EQ(saved, pathsFile({suite.paths[0], suite.paths[1], "", suite.paths[3], suite.paths[4],
                                suite.paths[5]}));
    KroDir again(suite.home());
    EXPECT_EQ(again.status().value(), bits({2, 6}));
    EXPECT_EQ(again.directory(KroDir::kPatterns), suite.folder(SuiteTree::kPatterns));
}

TEST(KroDir, NamesItsBits) {
    // The texts need no paths file, so a home that does not exist will do. Bits 3 and 7, and any
    // index beyond the table such as 31, give the generic text.
    KroDir paths("/nonexistent-home-of-the-suite");
    const char* texts[] = {"Dir dei parametri non definita", "Dir di lavoro non definita",
                           "Dir delle query non definita",   "Errore non definito ",
                           "Dir ausiliaria non definita",    "Dir dei pattern non definita",
                           "Manca il file Percorsi",         "Errore non definito "};
    for (int bit = 0; bit < 8; ++bit) {
        EXPECT_STREQ(paths.errorText(bit), texts[bit]) << bit;
        EXPECT_EQ(paths.errorTextW(bit), text::toWide(texts[bit])) << bit;
    }
    EXPECT_STREQ(paths.errorText(31), "Errore non definito ");
}

TEST(KroDir, SurvivesArbitraryBytes) {
    SuiteTree suite;
    // The fixed seed keeps the byte stream the same on every run, and sizes around 264 cross the
    // length at which lines are split into pieces.
    std::mt19937 random(31052024);
    for (std::size_t size : {1u, 2u, 3u, 4u, 100u, 264u, 265u, 600u, 2000u}) {
        for (int round = 0; round < 8; ++round) {
            std::string bytes(size, '\0');
            for (char& byte : bytes) {
                const unsigned value = random() & 0xFF;
                // Plenty of line ends and path characters among the noise.
                byte = static_cast<char>(value < 16 ? '\n' : value < 32 ? '\\' : value);
            }
            suite.writeInHome("PERCORSI.PAT", bytes);
            KroDir paths(suite.home());
            for (int slot = 0; slot < KroDir::kFolderSlots; ++slot) {
                const auto path = paths.directory(slot, false);
                // The only checks are that no slot exceeds kMaxPath and that the root and
                // remainder lookups return on any input.
                EXPECT_TRUE(!path || path->size() <= KroDir::kMaxPath);
                paths.rootOf(slot);
                paths.pathAfterRoot(slot);
            }
        }
    }
}
