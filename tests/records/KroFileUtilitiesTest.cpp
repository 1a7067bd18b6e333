/*
 * Tests KroFileUtilities. It covers splitting paths into drive, directory, name and extension and
 * composing them back with makePath, listing components, root lengths, telling directories from
 * files, and copyFile with its result codes. ScriptedEnv, passed to the constructor, fakes
 * directories, unopenable streams, wrong sizes and a disk that fills. The copy tests read its
 * counts of system copies and bytes written. The KroFileUtilitiesCopy fixture compares folder
 * contents before and after a copy to show that a failed copy changes nothing.
 */
#include "records/KroFileUtilities.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/SizeLimitEnv.h"
#include "support/TempDir.h"

namespace {

// The real system with a few answers changed: extra directories, streams
// that cannot be opened, sizes that lie, and files that stop growing at a
// size limit (SizeLimitEnv).
class ScriptedEnv : public SizeLimitEnv {
public:
    bool isDirectory(const std::string& path) override {
        return directories.count(path) > 0 || SizeLimitEnv::isDirectory(path);
    }
    std::FILE* openStream(const std::string& path, const char* mode) override {
        return unopenable.count(path) > 0 ? nullptr : SizeLimitEnv::openStream(path, mode);
    }
    int64_t fileSize(const std::string& path) override {
        const auto size = sizes.find(path);
        return size != sizes.end() ? size->second : SizeLimitEnv::fileSize(path);
    }

    // Paths reported as directories even if nothing exists there.
    std::set<std::string> directories;
    // Paths whose streams fail to open; openStream returns nullptr for them.
    std::set<std::string> unopenable;
    // Sizes reported for these paths in place of their real sizes.
    std::map<std::string, int64_t> sizes;
};

// 1300 bytes: more than two 512-byte blocks and a partial one, every byte value.
std::string binaryContent() {
    // i % 256 cycles through every byte value. 1300 = 2 × 512 + 276.
    std::string bytes;
    for (int i = 0; i < 1300; ++i) {
        bytes += static_cast<char>(i % 256);
    }
    return bytes;
}

}  // namespace

TEST(KroFileUtilities, HasNoNameNoStatusAndOneTextForEveryBit) {
    KroFileUtilities files;
    EXPECT_EQ(files.name(), nullptr);
    EXPECT_FALSE(files.status().any());
    // Every bit, including negative ones and ones past 31, gets the same text in both the narrow
    // and the UTF-16 form.
    for (int bit : {0, 1, 15, 16, 31, 32, -1}) {
        EXPECT_STREQ(files.errorText(bit), "Errore non definito") << bit;
        EXPECT_EQ(files.errorTextW(bit), u"Errore non definito") << bit;
    }
}

// Every row is split, then composed back into the same path.
TEST(KroFileUtilities, SplitsPathsAndComposesThemBack) {
    struct Case {
        std::string path, drive, directory, fileName, extension;
    };
    // Traced cases: a leading dot, as in ".profile", counts as the extension with an empty name.
    // Only the last dot splits "archive.tar.gz". A UNC server and share with no trailing separator
    // splits into directory "\\\\SRV\\" and name "SHARE".
    const std::vector<Case> cases = {
        {"C:\\A\\B\\file.txt", "C:", "\\A\\B\\", "file", ".txt"},
        {"C:file.txt", "C:", "", "file", ".txt"},
        {"C:\\A.B\\file", "C:", "\\A.B\\", "file", ""},
        {"C:\\A\\archive.tar.gz", "C:", "\\A\\", "archive.tar", ".gz"},
        {"C:/A/B/f.txt", "C:", "/A/B/", "f", ".txt"},
        {"C:\\A/B\\f.txt", "C:", "\\A/B\\", "f", ".txt"},
        {"C:\\DIR\\", "C:", "\\DIR\\", "", ""},
        {"\\\\SRV\\SHARE\\DIR\\F.TXT", "\\\\SRV\\SHARE", "\\DIR\\", "F", ".TXT"},
        {"\\\\SRV\\SHARE\\F.TXT", "\\\\SRV\\SHARE", "\\", "F", ".TXT"},
        {"\\\\SRV\\SHARE", "", "\\\\SRV\\", "SHARE", ""},
        {"\\\\SRV", "", "\\\\", "SRV", ""},
        {"/srv/vault/OUT/FLUSSO.TXT", "", "/srv/vault/OUT/", "FLUSSO", ".TXT"},
        {"/home/u/.profile", "", "/home/u/", "", ".profile"},
        {"/f.txt", "", "/", "f", ".txt"},
        {"relative/f.txt", "", "relative/", "f", ".txt"},
        {"SUB\\f.txt", "", "SUB\\", "f", ".txt"},
        {"\\A\\f.txt", "", "\\A\\", "f", ".txt"},
        {"file.", "", "", "file", "."},
        {"f", "", "", "f", ""},
        {"", "", "", "", ""},
    };
    KroFileUtilities files;
    for (const Case& c : cases) {
        // Outputs are pre-filled with "x", so a part the split failed to write would show up.
        std::string drive = "x", directory = "x", fileName = "x", extension = "x";
        // The output order is drive, extension, name, directory, not the order the parts take in a
        // path. makePath uses the same order.
        files.splitPath(c.path, &drive, &extension, &fileName, &directory);
        EXPECT_EQ(drive, c.drive) << c.path;
        EXPECT_EQ(directory, c.directory) << c.path;
        EXPECT_EQ(fileName, c.fileName) << c.path;
        EXPECT_EQ(extension, c.extension) << c.path;
        EXPECT_EQ(KroFileUtilities::makePath(drive, extension, fileName, directory), c.path)
            << c.path;
    }
}

TEST(KroFileUtilities, SplitFillsOnlyTheOutputsGiven) {
    KroFileUtilities files;
    std::string extension;
    // A null pointer skips that output, so only the extension is filled.
    files.splitPath("C:\\SCARICO\\FLUSSO.NST", nullptr, &extension, nullptr, nullptr);
    EXPECT_EQ(extension, ".NST");
}

// A name right below the root that is an existing directory is the directory.
TEST(KroFileUtilities, SplitFoldsADirectoryBelowTheRootIntoTheDirectory) {
    ScriptedEnv env;
    // Neither path has to exist: ScriptedEnv reports both as directories.
    env.directories = {"C:\\WINDOWS", "/vault"};
    KroFileUtilities files(&env);
    files.splitInto("C:\\WINDOWS");
    EXPECT_EQ(files.drive(), "C:");
    EXPECT_EQ(files.directory(), "\\WINDOWS");
    EXPECT_EQ(files.fileName(), "");
    files.splitInto("/vault");
    EXPECT_EQ(files.directory(), "/vault");
    EXPECT_EQ(files.fileName(), "");
    // A name that is not a directory stays a file name under the root separator.
    files.splitInto("C:\\NOTADIR.TXT");
    EXPECT_EQ(files.directory(), "\\");
    EXPECT_EQ(files.fileName(), "NOTADIR");
}

TEST(KroFileUtilities, SplitPartsAreCutAtTheLimit) {
    KroFileUtilities files;
    const std::string longName(300, 'N');
    const std::string longFolder = "/" + std::string(299, 'D') + "/";
    // The directory and the name are each cut to kMaxPath on their own, while the short extension
    // is kept.
    files.splitInto(longFolder + longName + ".TXT");
    EXPECT_EQ(files.directory(), longFolder.substr(0, KroFileUtilities::kMaxPath));
    EXPECT_EQ(files.fileName(), longName.substr(0, KroFileUtilities::kMaxPath));
    EXPECT_EQ(files.extension(), ".TXT");
}

TEST(KroFileUtilities, ComposesPaths) {
    struct Case {
        std::string drive, extension, fileName, directory;
        std::optional<std::string> expected;
    };
    // A directory of either kind gets a separator before the name, and an extension without a dot
    // gets one. A drive that is neither a letter with a colon, a UNC root nor "/" (such as "X" or
    // "SRV\\SHARE") makes makePath return nullopt.
    const std::vector<Case> cases = {
        {"", "TXT", "FLUSSO", "C:\\SCARICO\\ASSE", "C:\\SCARICO\\ASSE\\FLUSSO.TXT"},
        {"\\\\SRV\\SHARE\\", "", "", "DATI", "\\\\SRV\\SHARE\\DATI\\"},
        {"\\\\SRV\\SHARE", ".TXT", "F", "", "\\\\SRV\\SHARE\\F.TXT"},
        {"\\\\SRV\\SHARE\\", "TXT", "F", "", "\\\\SRV\\SHARE\\F.TXT"},
        {"", "", "\\F", "\\\\SRV\\SHARE\\DATI", "\\\\SRV\\SHARE\\DATI\\F"},
        {"", "", "", "\\\\SRV\\SHARE", "\\\\SRV\\SHARE\\"},
        {"C:", ".txt", "file", "\\A\\B\\", "C:\\A\\B\\file.txt"},
        {"C:", "txt", "file", "\\A\\B", "C:\\A\\B\\file.txt"},
        {"C:", "", "file", "", "C:file"},
        {"C:", "", "", "/A/B", "C:/A/B/"},
        {"/", "", "", "srv/vault/LAV", "/srv/vault/LAV/"},
        {"/", ".NST", "F", "", "/F.NST"},
        {"/srv", "", "F", "vault", "/srv/vault/F"},
        {"", ".NST", "OrvaxBlocco_001", "/srv/sorter", "/srv/sorter/OrvaxBlocco_001.NST"},
        {"", "", "F", "SUB\\", "SUB\\F"},
        {"", "", "F", "", "F"},
        {"", "", "", "", ""},
        {"X", "", "F", "", std::nullopt},
        {"SRV\\SHARE", "", "F", "DATI", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KroFileUtilities::makePath(c.drive, c.extension, c.fileName, c.directory),
                  c.expected)
            << "[" << c.drive << "] [" << c.directory << "] [" << c.fileName << "]";
    }
}

TEST(KroFileUtilities, ARelativeFolderJoinsWithTheNativeSeparator) {
    const std::string native(1, KroFileUtilities::kNativeSeparator);
    // A relative folder with no drive is joined with kNativeSeparator. The cases above keep the
    // separators the input already uses.
    EXPECT_EQ(KroFileUtilities::makePath("", "TXT", "F", "OUT"), "OUT" + native + "F.TXT");
}

TEST(KroFileUtilities, AComposedPathLongerThanTheLimitIsRefusedNotCut) {
    // Traced limit: a 252-character folder with its separator, plus an 8-character name, is
    // exactly 260 and is returned. A 9-character name makes 261 and gives nullopt.
    const std::string folder = "/" + std::string(250, 'D');  // "/DDD.../" is 252 characters
    EXPECT_EQ(KroFileUtilities::makePath("", "", "12345678", folder)->size(), 260u);
    EXPECT_EQ(KroFileUtilities::makePath("", "", "123456789", folder), std::nullopt);
}

TEST(KroFileUtilities, ListsComponents) {
    struct Case {
        std::string path;
        std::vector<std::string> expected;
    };
    // Repeated separators collapse, and the root counts as a component ("C:", "\\\\SRV", "/" or
    // "\\"). An empty path gives no components.
    const std::vector<Case> cases = {
        {"C:\\A\\B\\file.txt", {"C:", "A", "B", "file.txt"}},
        {"\\\\SRV\\SHARE\\DIR", {"\\\\SRV", "SHARE", "DIR"}},
        {"/srv/vault/x.txt", {"/", "srv", "vault", "x.txt"}},
        {"C:/A/B", {"C:", "A", "B"}},
        {"C:\\\\A\\\\\\B\\", {"C:", "A", "B"}},
        {"C:\\DIR  \\F ", {"C:", "DIR", "F"}},
        {"A \\B ", {"A ", "B"}},
        {"\\DIR\\X", {"\\", "DIR", "X"}},
        {"A\\B", {"A", "B"}},
        {"", {}},
    };
    KroFileUtilities files;
    for (const Case& c : cases) {
        EXPECT_EQ(files.components(c.path), static_cast<int>(c.expected.size())) << c.path;
        EXPECT_EQ(files.componentList(), c.expected) << c.path;
    }
}

TEST(KroFileUtilities, RootLengths) {
    struct Case {
        std::string path;
        int expected;
    };
    // Traced lengths: "\\\\SRV\\SHARE" is 2 + 3 + 1 + 5 = 11. The server alone is 5. A single
    // leading backslash or a bare letter has no root, which gives -1.
    const std::vector<Case> cases = {
        {"", -1},
        {"C", -1},
        {"C:", 2},
        {"C:\\A\\B", 2},
        {"\\\\SRV\\SHARE", 11},
        {"\\\\SRV\\SHARE\\DIR", 11},
        {"\\\\SRV\\SHARE\\DIR\\SUB", 11},
        {"\\\\SRV", 5},
        {"\\\\", 2},
        {"\\DIR", -1},
        {"A\\B\\C\\D\\E", -1},
        {"AB", -1},
        {"/", 1},
        {"/srv/vault", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KroFileUtilities::rootLength(c.path), c.expected) << c.path;
    }
}

// The folder picker's answer: the folder is kept, the prompt text dropped.
TEST(KroFileUtilities, KeepsTheDirectoryOfASplitPath) {
    KroFileUtilities files;
    // The count of 3 includes the prompt text. directoryPath keeps everything up to the last
    // separator, and the component list then drops the last entry.
    EXPECT_EQ(files.listComponents("C:\\SORTER\\Premi invio quando sei nella cartella!"), 3);
    EXPECT_EQ(files.directoryPath(), "C:\\SORTER\\");
    EXPECT_EQ(files.components(), 2);
    EXPECT_EQ(files.componentList(), (std::vector<std::string>{"C:", "SORTER"}));

    files.listComponents("\\\\SRV\\SHARE\\SORTER\\F.NST");
    EXPECT_EQ(files.directoryPath(), "\\\\SRV\\SHARE\\SORTER\\");
    files.listComponents("/srv/sorter/Premi invio quando sei nella cartella!");
    EXPECT_EQ(files.directoryPath(), "/srv/sorter/");
}

TEST(KroFileUtilities, FullPathAndPathTextComposeThePathParts) {
    KroFileUtilities files;
    std::string output = "old";
    // With nothing split yet, fullPath returns -1 and clears its output. pathText(0) is empty.
    EXPECT_EQ(files.fullPath(&output), -1);
    EXPECT_EQ(output, "");
    EXPECT_EQ(files.pathText(0), "");

    files.splitInto("\\\\SRV\\SHARE\\DIR\\F.NST");
    EXPECT_EQ(files.fullPath(&output), 0);
    EXPECT_EQ(output, "\\\\SRV\\SHARE\\DIR\\F.NST");
    EXPECT_EQ(files.pathText(0), "\\\\SRV\\SHARE\\DIR\\F.NST");

    files.splitInto("/other/G.TXT");
    EXPECT_EQ(files.pathText(1), "");
    EXPECT_EQ(files.componentList(),
              (std::vector<std::string>{"\\\\SRV", "SHARE", "DIR", "F.NST"}));
    EXPECT_EQ(files.fileName(), "F");
    // An out-of-range index gives an empty text and leaves fileName as it was.
    EXPECT_EQ(files.pathText(7), "");
    EXPECT_EQ(files.fileName(), "F");
}

TEST(KroFileUtilities, TellsDirectoriesFromFiles) {
    TempDir dir;
    const std::string file = dir.write("F.TXT", "x");
    KroFileUtilities files;
    EXPECT_TRUE(files.isDirectory(dir.path()));
    // A trailing separator of either kind is accepted. A missing path or an empty one is not a
    // directory.
    EXPECT_TRUE(files.isDirectory(dir.path() + "/"));
    EXPECT_TRUE(files.isDirectory(dir.path() + "\\\\"));
    EXPECT_TRUE(files.isDirectory("/"));
    EXPECT_FALSE(files.isDirectory(file));
    EXPECT_FALSE(files.isDirectory(dir.file("missing")));
    EXPECT_FALSE(files.isDirectory(""));
}

TEST(KroFileUtilities, DirectorySearchDepthNeverGoesBelowNone) {
    KroFileUtilities files;
    // Closing searches with 0 or -1 leaves the depth at -1, never below.
    files.closeSearches(0);
    EXPECT_EQ(files.searchDepth(), -1);
    files.closeSearches(-1);
    EXPECT_EQ(files.searchDepth(), -1);
}

TEST(KroFileUtilities, NamesEveryCopyResult) {
    // Codes 3 and 4 share one text. Codes outside -2 to 10 fall back to the undefined text.
    const std::map<int, std::string> texts = {
        {-2, "Nessun file da copiare"},
        {0, "Copia avvenuta regolarmente"},
        {1, "File sorgente non trovato durante la copia"},
        {2, "Impossibile aprire il file sorgente durante la copia"},
        {3, "Hai esaurito lo spazio sul disco fisso"},
        {4, "Hai esaurito lo spazio sul disco fisso"},
        {5, "Errore durante la copia"},
        {6, "La cartella di destinazione manca e/o non e' stato possibile crearla"},
        {7, "Sovrascrittura di file nella cartella di destinazione non ammessa"},
        {8, "La seconda cartella di scarico è la cartella del lavoro stessa: il file è già lì"},
        {9, "Nella seconda cartella di scarico c'è una cartella con il nome del file"},
        {10, "Nella seconda cartella di scarico il file è di sola lettura: non è stato sostituito"},
        {11, "Errore non definito"},
        {-1, "Errore non definito"},
    };
    for (const auto& [code, text] : texts) {
        EXPECT_EQ(KroFileUtilities::copyResultText(code), text) << code;
    }
}

class KroFileUtilitiesCopy : public ::testing::Test {
protected:
    // files works through env, so copy tests can make system copies fail and read copyCalls.
    KroFileUtilitiesCopy() : files(&env) {}

    // Each entry of the folder: a file's size and a digest of its bytes, or
    // "<cartella>"; short enough to read in a failure.
    static std::map<std::string, std::string> contents(const std::string& folder) {
        std::map<std::string, std::string> entries;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string bytes = entry.is_directory() ? "" : readBytes(entry.path().string());
            entries[entry.path().filename().string()] =
                entry.is_directory() ? "<cartella>"
                                     : std::to_string(bytes.size()) + " bytes #" +
                                           std::to_string(std::hash<std::string>{}(bytes));
        }
        return entries;
    }

    TempDir dir;
    ScriptedEnv env;
    KroFileUtilities files;
    const std::string content = binaryContent();
};

TEST_F(KroFileUtilitiesCopy, CopiesThroughTheSystem) {
    const std::string from = dir.write("FLUSSO.NST", content);
    EXPECT_EQ(files.copyFile(from, dir.file("COPIA.NST"), false), 0);
    EXPECT_EQ(readBytes(dir.file("COPIA.NST")), content);
    EXPECT_EQ(env.copyCalls, 1);
}

TEST_F(KroFileUtilitiesCopy, FailIfExistsLeavesAnExistingDestinationAlone) {
    const std::string from = dir.write("FLUSSO.NST", content);
    const std::string to = dir.write("COPIA.NST", "vecchio");
    // With failIfExists set, the call still returns 0 but leaves the existing file untouched.
    // Without it, the same copy replaces the file.
    EXPECT_EQ(files.copyFile(from, to, true), 0);
    EXPECT_EQ(readBytes(to), "vecchio");
    EXPECT_EQ(files.copyFile(from, to, false), 0);
    EXPECT_EQ(readBytes(to), content);
}

TEST_F(KroFileUtilitiesCopy, RetriesTheSystemCopy) {
    const std::string from = dir.write("FLUSSO.NST", content);
    // Two failed system copies followed by a successful one make three calls.
    env.failingCopies = 2;
    EXPECT_EQ(files.copyFile(from, dir.file("COPIA.NST"), false), 0);
    EXPECT_EQ(env.copyCalls, 3);
    EXPECT_EQ(readBytes(dir.file("COPIA.NST")), content);
}

TEST_F(KroFileUtilitiesCopy, CopiesByHandWhenTheSystemCopyKeepsFailing) {
    const std::string from = dir.write("FLUSSO.NST", content);
    // Three failures use up the system copies, and the copy by hand still succeeds. The same path
    // also creates a file for an empty source.
    env.failingCopies = 3;
    EXPECT_EQ(files.copyFile(from, dir.file("COPIA.NST"), true), 0);
    EXPECT_EQ(env.copyCalls, 3);
    EXPECT_EQ(readBytes(dir.file("COPIA.NST")), content);

    const std::string empty = dir.write("VUOTO.NST", "");
    env.failingCopies = 3;
    EXPECT_EQ(files.copyFile(empty, dir.file("COPIA_VUOTA.NST"), false), 0);
    EXPECT_TRUE(fileExists(dir.file("COPIA_VUOTA.NST")));
}

// An older destination must not pass for a copy the system failed to make.
TEST_F(KroFileUtilitiesCopy, AFailedSystemCopyOverAnOlderDestinationIsRedoneByHand) {
    const std::string from = dir.write("FLUSSO.NST", content);
    const std::string to = dir.write("COPIA.NST", "vecchio");
    env.failingCopies = 3;
    EXPECT_EQ(files.copyFile(from, to, false), 0);
    EXPECT_EQ(readBytes(to), content);
}

// Every way a copy fails, each in a folder of its own holding the flow file,
// an older copy, a folder and a read-only file: the code, the system's copy
// tried or not, how much of the copy had reached the disk, and the folder
// afterwards exactly as it was - nothing created, nothing replaced, nothing
// of the copy's staging file left.
TEST_F(KroFileUtilitiesCopy, AFailedCopyLeavesTheFolderAsItWas) {
    // The same three system attempts seen in RetriesTheSystemCopy and
    // CopiesByHandWhenTheSystemCopyKeepsFailing.
    constexpr int kSystemCopies = 3;  // tried before the copy by hand
    struct Case {
        const char* what;
        std::string source;  // a name in the folder; "" names no file at all
        std::string destination;
        std::function<void(ScriptedEnv&, const std::string& source)> arrange;
        int code;
        int systemCopies;
        // The copy by hand writes to the destination's name plus ".copy". ScriptedEnv counts what
        // reached that file.
        int64_t reachedDisk;  // of the staging file, before it was removed
    };
    const auto systemFails = [](ScriptedEnv& disk, const std::string&) {
        disk.failingCopies = kSystemCopies;
    };
    const auto fillsHalfWay = [](ScriptedEnv& disk, const std::string&) {
        disk.failingCopies = kSystemCopies;
        // The disk stops at 700 of the 1300 bytes, so the copy by hand fails with 5 after writing
        // 700.
        disk.limit = 700;
    };
    const std::string longName(KroFileUtilities::kMaxPath, 'L');
    // Cases refused before any system copy (missing or unnamed source, folder or read-only
    // destination, names past the limit) show 0 copyCalls. The other cases first try the system
    // copy three times.
    const Case cases[] = {
        {"a missing source", "MANCA.NST", "COPIA.NST", nullptr, 1, 0, 0},
        {"no source named", "", "COPIA.NST", nullptr, 1, 0, 0},
        {"a source that cannot be opened", "FLUSSO.NST", "COPIA.NST",
         [](ScriptedEnv& disk, const std::string& source) {
             disk.failingCopies = kSystemCopies;
             disk.unopenable = {source};
         },
         2, kSystemCopies, 0},
        {"a source that is a folder", "CARTELLA.NST", "COPIA.NST", nullptr, 2, kSystemCopies, 0},
        {"a destination folder that does not exist", "FLUSSO.NST", "MANCA/COPIA.NST", nullptr, 4,
         kSystemCopies, 0},
        {"a disk full half way", "FLUSSO.NST", "COPIA.NST", fillsHalfWay, 5, kSystemCopies, 700},
        {"a disk full half way over an older copy", "FLUSSO.NST", "VECCHIO.NST", fillsHalfWay, 5,
         kSystemCopies, 700},
        {"a copy by hand shorter than its source", "FLUSSO.NST", "COPIA.NST",
         [&](ScriptedEnv& disk, const std::string& source) {
             systemFails(disk, source);
             disk.limit = 1 << 20;  // no limit met: only counted
             // The source claims 1400 bytes while only 1300 can be read. The copy by hand writes
             // all 1300, finds the result short, and fails with 5.
             disk.sizes = {{source, static_cast<int64_t>(content.size()) + 100}};
         },
         5, kSystemCopies, 1300},
        {"a destination that is a folder", "FLUSSO.NST", "CARTELLA.NST", nullptr, 9, 0, 0},
        {"a read-only destination", "FLUSSO.NST", "BLOCCATO.NST", nullptr, 10, 0, 0},
        {"a source name past the limit", longName, "COPIA.NST", nullptr, 2, 0, 0},
        {"a destination name past the limit", "FLUSSO.NST", longName, nullptr, 4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh folder holding the flow file, an older copy, a subfolder and a
        // read-only file, so no case sees another's leftovers.
        TempDir folder;
        folder.write("FLUSSO.NST", content);
        folder.write("VECCHIO.NST", "vecchio");
        std::filesystem::create_directory(folder.file("CARTELLA.NST"));
        std::filesystem::permissions(folder.write("BLOCCATO.NST", "vecchio"),
                                     std::filesystem::perms::owner_read |
                                         std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
        const auto before = contents(folder.path());
        const std::string source = c.source.empty() ? "" : folder.file(c.source);
        const std::string destination = folder.file(c.destination);
        ScriptedEnv disk;
        if (c.arrange) {
            c.arrange(disk, source);
        }
        // A fresh KroFileUtilities over this case's ScriptedEnv keeps counts and limits from
        // leaking between cases.
        EXPECT_EQ(KroFileUtilities(&disk).copyFile(source, destination, false), c.code);
        EXPECT_EQ(disk.copyCalls, c.systemCopies);
        EXPECT_EQ(disk.written(destination + ".copy"), c.reachedDisk);
        // Equal contents show that nothing was created or replaced and that the staging file was
        // removed.
        EXPECT_EQ(contents(folder.path()), before);
    }
}

// The sorter's folder may be the job folder under another spelling: the
// copy is refused by the files' identity and the flow file stays whole.
TEST_F(KroFileUtilitiesCopy, AFileCopiedOntoItselfUnderAnySpellingIsLeftIntact) {
    const std::string from = dir.write("FLUSSO.NST", content);
    // The link points at the folder itself, so "LINK/FLUSSO.NST" names the source file under
    // another path.
    std::filesystem::create_directory_symlink(dir.path(), dir.file("LINK"));
    const std::string spellings[] = {
        from,
        dir.path() + "/./FLUSSO.NST",
        dir.path() + "//FLUSSO.NST",
        dir.file("LINK/FLUSSO.NST"),
    };
    for (const std::string& spelling : spellings) {
        // Each spelling is tried with the system copy both working and failing. Every try returns
        // kSameFile, and copyCalls stays at 0 throughout.
        for (const int failingCopies : {0, 3}) {
            env.failingCopies = failingCopies;
            EXPECT_EQ(files.copyFile(from, spelling, false), KroFileUtilities::kSameFile)
                << spelling;
            EXPECT_EQ(readBytes(from), content) << spelling;
        }
    }
    EXPECT_EQ(env.copyCalls, 0);
}
