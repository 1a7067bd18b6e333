/*
 * Checks KroPathManager, which builds on KroDir's slot folders to select a job folder and a date
 * folder beneath a slot, creates them on request, and attaches servers named by a path's root.
 * Construction reads the paths file and starts with bits 16, 18 and 20 set. openJobFolder,
 * enterSubdirectory and attachServer clear these bits as their levels succeed, while bit 8 records
 * a failed creation. PathEnv lets a test refuse creation, count creation calls, move the current
 * directory or make chosen files fail to open. KroServer, the record each server index holds, is
 * checked on its own at the end.
 */
#include "environment/KroPathManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "core/Text.h"
#include "platform/NativePath.h"
#include "support/SuiteTree.h"
#include "support/TestEnv.h"

namespace fs = std::filesystem;

namespace {

// The state right after construction, before any folder is selected or any server is attached.
constexpr uint32_t kStateAtConstruction = (1u << 16) | (1u << 18) | (1u << 20);

// The real system where creating a directory can be refused, and the current
// directory can be another folder.
class PathEnv : public TestEnv {
public:
    bool createDirectory(const std::string& path) override {
        // The call is counted before the refusal check, so a test can prove that no creation was
        // even attempted.
        ++createCalls;
        return refuseCreation ? false : TestEnv::createDirectory(path);
    }
    std::string currentDirectory() override {
        // An empty string means no override and falls through to the real directory.
        return current.empty() ? TestEnv::currentDirectory() : current;
    }
    std::FILE* openStream(const std::string& path, const char* mode) override {
        // Opening any path in the set fails with nullptr, while every other path opens normally.
        return unopenable.count(path) > 0 ? nullptr : TestEnv::openStream(path, mode);
    }

    bool refuseCreation = false;
    int createCalls = 0;
    std::string current;
    std::set<std::string> unopenable;
};

}  // namespace

TEST(KroPathManager, StartsWithTheSuitesFoldersAndNoJob) {
    SuiteTree suite;
    KroPathManager paths(suite.home());
    EXPECT_STREQ(paths.name(), "Path Manager");
    EXPECT_EQ(paths.status().value(), kStateAtConstruction);
    EXPECT_FALSE(paths.status().anyLow());
    // The work slot is the current index until another slot is entered, and no server is attached
    // at index 0.
    EXPECT_EQ(paths.currentIndex(), KroDir::kWork);
    EXPECT_EQ(paths.jobPath(), "");
    EXPECT_EQ(paths.jobRootPath(), "");
    EXPECT_EQ(paths.server(0), nullptr);
    EXPECT_EQ(paths.directory(KroDir::kWork), suite.folder(SuiteTree::kWork));
}

TEST(KroPathManager, HomeIsTheCurrentDirectoryByDefault) {
    SuiteTree suite;
    PathEnv env;
    env.current = suite.home();
    // With no home given, the env's current directory becomes the home and its paths file is read,
    // leaving no low bit set.
    KroPathManager paths({}, &env);
    EXPECT_EQ(paths.homeDirectory(), suite.home());
    EXPECT_FALSE(paths.status().anyLow());
}

TEST(KroPathManager, MissingPathsFileStopsStartUp) {
    SuiteTree suite;
    fs::remove(suite.home() + "/PERCORSI.PAT");
    KroPathManager paths(suite.home());
    // KroDir's bits for a missing file (0x5F is bits 0 to 4 and 6) join the construction bits, and
    // anyLow reports them.
    EXPECT_EQ(paths.status().value(), kStateAtConstruction | 0x5Fu);
    EXPECT_TRUE(paths.status().anyLow());
}

TEST(KroPathManager, OpenJobFolderCreatesTheJobAndDateFolders) {
    SuiteTree suite;
    KroPathManager paths(suite.home());
    const std::string lav = suite.folder(SuiteTree::kWork);
    // With create set to true, the job and date folders are made beneath the work folder, and both
    // selected paths end in a separator.
    EXPECT_TRUE(paths.openJobFolder("EFFETTI01", "240531", KroDir::kWork, true));
    EXPECT_EQ(paths.jobRootPath(), nativePath(lav + "/EFFETTI01/"));
    EXPECT_EQ(paths.jobPath(), nativePath(lav + "/EFFETTI01/240531/"));
    EXPECT_TRUE(fs::is_directory(lav + "/EFFETTI01/240531"));
    // Bits 16 to 18 cleared, the server attached (bit 20 cleared).
    EXPECT_EQ(paths.status().value(), 0u);
    // Reaching the date level also attaches server 0. Its name is the work folder's root, its
    // number 5 is read from the suite's user data, and it is local with no alternate path.
    const KroServer* server = paths.server(0);
    ASSERT_NE(server, nullptr);
    // The work folder's root: "/" on POSIX, its drive on Windows.
    EXPECT_EQ(server->name, lav.substr(0, NativePath::kSlashRooted ? 1 : 2));
    EXPECT_EQ(server->number, 5);
    EXPECT_EQ(server->isLocal, 1);
    EXPECT_EQ(server->hasAlternate, 0);

    // Again, with everything in place.
    KroPathManager again(suite.home());
    // A second manager on the finished tree succeeds without having to create anything.
    EXPECT_TRUE(again.openJobFolder("EFFETTI01", "240531", KroDir::kWork, true));
    EXPECT_EQ(again.jobPath(), nativePath(lav + "/EFFETTI01/240531/"));
}

TEST(KroPathManager, EmptyDateSelectsTheJobLevelOnly) {
    SuiteTree suite;
    KroPathManager paths(suite.home());
    const std::string lav = suite.folder(SuiteTree::kWork);
    // An empty date returns false yet selects the job level. Nothing is created below that level,
    // and bits 18 and 20 stay set.
    EXPECT_FALSE(paths.openJobFolder("EFFETTI01", "", KroDir::kWork, true));
    EXPECT_EQ(paths.jobRootPath(), nativePath(lav + "/EFFETTI01/"));
    EXPECT_EQ(paths.jobPath(), nativePath(lav + "/EFFETTI01/"));
    EXPECT_TRUE(fs::is_empty(lav + "/EFFETTI01"));
    EXPECT_EQ(paths.status().value(), (1u << 18) | (1u << 20));
}

TEST(KroPathManager, EmptyJobSelectsTheWorkFolderItself) {
    SuiteTree suite;
    KroPathManager paths(suite.home());
    const std::string lav = suite.folder(SuiteTree::kWork);
    // An empty job selects the work folder itself, which gives a doubled separator at the end and
    // no job root. The date folder is not made there.
    EXPECT_TRUE(paths.openJobFolder("", "240531", KroDir::kWork, true));
    EXPECT_EQ(paths.jobPath(), nativePath(lav + "//"));
    EXPECT_EQ(paths.jobRootPath(), "");
    EXPECT_FALSE(fs::exists(lav + "/240531"));
    EXPECT_EQ(paths.status().value(), 0u);
}

TEST(KroPathManager, WorkFolderRemovedAfterStartUpIsCreatedAgain) {
    SuiteTree suite;
    KroPathManager paths(suite.home());
    const std::string lav = suite.folder(SuiteTree::kWork);
    // The work folder is checked again when it is selected, so removing it after construction only
    // leads to its being created again.
    fs::remove_all(lav);
    EXPECT_TRUE(paths.openJobFolder("EFFETTI01", "240531", KroDir::kWork, true));
    EXPECT_TRUE(fs::is_directory(lav + "/EFFETTI01/240531"));
}

TEST(KroPathManager, WithoutCreateMissingFoldersAreSelectedButNotMade) {
    SuiteTree suite;
    KroPathManager paths(suite.home());
    const std::string lav = suite.folder(SuiteTree::kWork);
    // With create set to false, the missing folders are still selected and true is returned.
    // ensureDirectory likewise answers true without making the folder.
    EXPECT_TRUE(paths.openJobFolder("EFFETTI01", "240531", KroDir::kWork, false));
    EXPECT_EQ(paths.jobPath(), nativePath(lav + "/EFFETTI01/240531/"));
    EXPECT_FALSE(fs::exists(lav + "/EFFETTI01"));
    EXPECT_TRUE(paths.ensureDirectory(lav + "/MISSING/", false));
    EXPECT_FALSE(fs::exists(lav + "/MISSING"));
}

TEST(KroPathManager, FolderThatCannotBeCreatedSetsBit8AndKeepsTheLastSelection) {
    SuiteTree suite;
    const std::string lav = suite.folder(SuiteTree::kWork);
    {
        // A file where the job folder should be.
        KroPathManager paths(suite.home());
        suite.write(SuiteTree::kWork, "EFFETTI01", "not a folder");
        // A file in the job folder's place makes the creation fail: bit 8 is added, false is
        // returned, and the job path keeps its previous empty value.
        EXPECT_FALSE(paths.openJobFolder("EFFETTI01", "240531", KroDir::kWork, true));
        EXPECT_EQ(paths.jobPath(), "");
        EXPECT_EQ(paths.status().value(), (1u << 8) | kStateAtConstruction);
        fs::remove(lav + "/EFFETTI01");
    }
    {
        // A file where the date folder should be: the job level stays selected.
        KroPathManager paths(suite.home());
        fs::create_directory(lav + "/EFFETTI01");
        suite.write(SuiteTree::kWork, "EFFETTI01/240531", "not a folder");
        // A failure one level lower keeps the job level selected and clears only bit 16.
        EXPECT_FALSE(paths.openJobFolder("EFFETTI01", "240531", KroDir::kWork, true));
        EXPECT_EQ(paths.jobPath(), nativePath(lav + "/EFFETTI01/"));
        EXPECT_EQ(paths.status().value(), (1u << 8) | (1u << 18) | (1u << 20));
    }
}

TEST(KroPathManager, WorkFolderThatCannotBeCreatedSetsBits8And16) {
    SuiteTree suite;
    PathEnv env;
    KroPathManager paths(suite.home(), &env);
    fs::remove_all(suite.folder(SuiteTree::kWork));
    // Creation is refused only after construction, so start-up succeeded, and the failed
    // recreation of the work folder shows as bit 8 on top of the construction bits.
    env.refuseCreation = true;
    EXPECT_FALSE(paths.openJobFolder("EFFETTI01", "240531", KroDir::kWork, true));
    EXPECT_EQ(paths.status().value(), (1u << 8) | kStateAtConstruction);
}

TEST(KroPathManager, EnterSubdirectoryRefusesOtherSlotsAndUndefinedOnes) {
    SuiteTree suite;
    suite.paths[KroDir::kQueries] = "QRY";
    suite.writePaths();
    PathEnv env;
    KroPathManager paths(suite.home(), &env);
    // Indices 5, 6 and -1 are refused before any folder call, so createCalls stays at 0.
    for (int index : {5, 6, -1}) {
        EXPECT_FALSE(paths.enterSubdirectory(index, "JOB", true, true)) << index;
    }
    EXPECT_EQ(env.createCalls, 0);
    // An undefined slot has no folder: nothing is made at the root.
    EXPECT_FALSE(paths.enterSubdirectory(KroDir::kQueries, "JOB", true, true));
    EXPECT_EQ(env.createCalls, 0);
    EXPECT_TRUE(paths.status().test(KroPathManager::kNoMainFolderBit));

    // A defined slot becomes the current index and the job folder is made beneath it, while
    // kNoJobFolderBit stays set.
    EXPECT_TRUE(paths.enterSubdirectory(KroDir::kAuxiliary, "JOB", true, true));
    EXPECT_EQ(paths.currentIndex(), KroDir::kAuxiliary);
    EXPECT_EQ(paths.jobPath(), nativePath(suite.folder(SuiteTree::kAuxiliary) + "/JOB/"));
    EXPECT_FALSE(paths.status().test(KroPathManager::kNoMainFolderBit));
    EXPECT_FALSE(paths.status().test(KroPathManager::kNoFirstLevelBit));
    EXPECT_TRUE(paths.status().test(KroPathManager::kNoJobFolderBit));
}

TEST(KroPathManager, SubfolderMayNotLeadOutOfTheSlotFolder) {
    SuiteTree suite;
    KroPathManager paths(suite.home());
    for (const char* job :
         {"..", "../ESCAPED", "A/../../ESCAPED", "/tmp", "\\\\host\\share", "C:ESCAPED"}) {
        // Each job that climbs out with .., is rooted, names a share or carries a drive is
        // refused, and nothing is selected.
        EXPECT_FALSE(paths.openJobFolder(job, "240531", KroDir::kWork, true)) << job;
        EXPECT_EQ(paths.jobPath(), "") << job;
    }
    // A date of .. is refused too, but the job level already reached stays selected.
    EXPECT_FALSE(paths.openJobFolder("EFFETTI01", "..", KroDir::kWork, true));
    EXPECT_EQ(paths.jobPath(), nativePath(suite.folder(SuiteTree::kWork) + "/EFFETTI01/"));
    EXPECT_FALSE(fs::exists(suite.home() + "/ESCAPED"));
}

TEST(KroPathManager, AttachServerWithAnAlternatePath) {
    SuiteTree suite;
    KroPathManager paths(suite.home());
    // A server's name is a root: on POSIX any folder ("/" roots it), on
    // Windows a drive or a share, the rest of the path its alternate path.
    const std::string home = suite.home();
    // On POSIX the whole home is the name, and the alternate path is just LAV. On Windows a home
    // such as C:\S\H gives the name C: and the alternate \S\H\, so LAV follows a separator.
    const size_t root = NativePath::kSlashRooted ? home.size() : 2;
    const std::string name = home.substr(0, root);
    const std::string alternate = nativePath(home.substr(root) + (root < home.size() ? "/" : ""));
    EXPECT_TRUE(paths.attachServer(1, name, alternate + "LAV"));
    const KroServer* server = paths.server(1);
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->name, name);
    EXPECT_EQ(server->alternatePath, alternate + "LAV");
    // An alternate path marks the server as not local and leaves its number unset.
    EXPECT_EQ(server->hasAlternate, 1);
    EXPECT_EQ(server->isLocal, 0);
    EXPECT_EQ(server->number, -1);
    EXPECT_FALSE(paths.status().test(KroPathManager::kNoServerBit));

    // A missing alternate folder fails and sets kNoServerFolderBit, and indices 3 and -1 are
    // refused.
    EXPECT_FALSE(paths.attachServer(2, name, alternate + "MISSING"));
    EXPECT_TRUE(paths.status().test(KroPathManager::kNoServerFolderBit));
    EXPECT_FALSE(paths.attachServer(3));
    EXPECT_FALSE(paths.attachServer(-1));
}

TEST(KroPathManager, AttachServerReadsTheStationNumber) {
    SuiteTree suite;
    PathEnv env;
    KroPathManager paths(suite.home(), &env);
    // Attaching server 0 on its own clears only bit 20, while the job-level bits stay set.
    EXPECT_TRUE(paths.attachServer(0));
    EXPECT_EQ(paths.server(0)->number, 5);
    EXPECT_EQ(paths.status().value(), (1u << 16) | (1u << 18));

    // User data that cannot be read: false, and no bit of its own.
    KroPathManager unreadable(suite.home(), &env);
    env.unopenable.insert(suite.file(SuiteTree::kUserData, "DEFDATA.DAT"));
    // A user-data file that cannot be opened makes the attach fail without touching the status.
    EXPECT_FALSE(unreadable.attachServer(0));
    EXPECT_EQ(unreadable.status().value(), kStateAtConstruction);
}

TEST(KroPathManager, AttachServerWithoutAWorkFolderSetsBit19) {
    SuiteTree suite;
    suite.paths[KroDir::kWork] = "LAV";
    suite.writePaths();
    KroPathManager paths(suite.home());
    // The relative work path leaves the work slot undefined, so server 0 gets no name and both
    // bits 19 and 20 are set.
    EXPECT_FALSE(paths.attachServer(0));
    EXPECT_EQ(paths.server(0)->name, std::nullopt);
    EXPECT_TRUE(paths.status().test(KroPathManager::kNoServerFolderBit));
    EXPECT_TRUE(paths.status().test(KroPathManager::kNoServerBit));
}

TEST(KroPathManager, NamesItsBitsAndDefersToKroDir) {
    KroPathManager paths("/nonexistent-home-of-the-suite");
    struct Case {
        int bit;
        const char* text;
    } cases[] = {
        {8, "Errore creando una directory"},
        {16, "Directory principale non definita"},
        {17, "Errore non definito "},
        {18, "Manca la madre di tutte le directory"},
        {19, "Manca la cartella principale sul server dichiarato"},
        {20, "Il server non è ancora stato istanziato"},
        {1, "Dir di lavoro non definita"},
        {6, "Manca il file Percorsi"},
    };
    for (const Case& c : cases) {
        // Bits 8 and 16 to 20 have this class's own texts, with 17 given the generic one, while
        // lower bits such as 1 and 6 come from KroDir.
        EXPECT_STREQ(paths.errorText(c.bit), c.text) << c.bit;
        EXPECT_EQ(paths.errorTextW(c.bit), text::toWide(c.text)) << c.bit;
    }
}

TEST(KroServer, SetStoresTheNameAndEitherTheNumberOrTheAlternate) {
    KroServer server;
    // A fresh server is not local, and both hasAlternate and number are -1.
    EXPECT_EQ(server.isLocal, 0);
    EXPECT_EQ(server.hasAlternate, -1);
    EXPECT_EQ(server.number, -1);
    // set returns the stored name. Without an alternate path, it keeps the number and marks the
    // server local.
    EXPECT_EQ(server.set("C:", 7, std::nullopt), "C:");
    EXPECT_EQ(server.number, 7);
    EXPECT_EQ(server.isLocal, 1);
    // Given an alternate path, set resets the number to -1 even though 7 was passed.
    EXPECT_EQ(server.set("\\\\host\\share", 7, "\\VAULT"), "\\\\host\\share");
    EXPECT_EQ(server.number, -1);
    EXPECT_EQ(server.alternatePath, "\\VAULT");
    // clear empties both the name and the alternate path.
    server.clear();
    EXPECT_EQ(server.name, std::nullopt);
    EXPECT_EQ(server.alternatePath, std::nullopt);
}
