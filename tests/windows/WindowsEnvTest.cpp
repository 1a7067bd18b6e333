// WindowsEnv on the Windows file system itself (under wine in CI): every
// operation of the Env seam on a drive folder (C:, the temporary folder),
// on another drive (Z:, the build tree) and on a network share
// (\\orvaxsrv\vault, a share the test run's wine prefix maps), names
// differing by case only, and a file the sorter holds open.
#include "platform/WindowsEnv.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "environment/KroDir.h"
#include "records/KroFileUtilities.h"
#include "support/SuiteRecords.h"
#include "support/TempDir.h"
#include "windows/SorterHold.h"

namespace {

using Names = std::vector<std::string>;

Names sorted(Names names) {
    std::sort(names.begin(), names.end());
    return names;
}

std::string writeWith(Env* env, const std::string& path, const std::string& bytes) {
    std::FILE* stream = env->openStream(path, "wb");
    EXPECT_NE(stream, nullptr) << path;
    if (stream != nullptr) {
        std::fwrite(bytes.data(), 1, bytes.size(), stream);
        std::fclose(stream);
    }
    return path;
}

std::string readWith(Env* env, const std::string& path) {
    std::string bytes;
    if (std::FILE* stream = env->openStream(path, "rb")) {
        char buffer[256];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, stream)) > 0;) {
            bytes.append(buffer, n);
        }
        std::fclose(stream);
    }
    return bytes;
}

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The folder of the test program: a path on Z:, wine's drive for the Linux
// root, where the build tree is.
std::string programFolder() {
    wchar_t name[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, name, MAX_PATH);
    std::string path(name, name + length);  // the build tree's path is ASCII
    return path.substr(0, path.find_last_of('\\'));
}

struct Root {
    const char* what;
    std::string folder;
};

// The share the wine prefix of the test run maps (tests/windows/wine-prefix.sh).
constexpr const char* kShare = "\\\\orvaxsrv\\vault";

std::vector<Root> roots() {
    return {{"drive C:", std::filesystem::temp_directory_path().string()},
            {"drive Z:", programFolder()},
            {"network share", kShare}};
}

// C:\ as wine's drive Z: shows it (ORVAX_WINE_DRIVE_C, set by CTest).
std::string driveCThroughZ() {
    const char* folder = std::getenv("ORVAX_WINE_DRIVE_C");
    return folder == nullptr ? std::string() : folder;
}

}  // namespace

TEST(WindowsEnv, IsTheDefault) {
    EXPECT_NE(dynamic_cast<WindowsEnv*>(Env::Default()), nullptr);
}

// Each operation for real on a drive, another drive and a share: the
// suite's file names in its code page (à is 0xE0) cross to the W calls as
// UTF-16 and come back from the listing as they went.
TEST(WindowsEnv, EveryOperationOnDrivesAndShares) {
    Env* env = Env::Default();
    for (const Root& root : roots()) {
        SCOPED_TRACE(root.what);
        const TempDir dir(root.folder);
        const std::string folder = dir.path() + "\\LAV";
        ASSERT_TRUE(env->createDirectory(folder));
        EXPECT_TRUE(env->isDirectory(folder));
        const std::string flow = writeWith(env, folder + "\\Citt\xE0.NST", "R1\r\nR2\r\n");
        EXPECT_TRUE(env->fileExists(dir.path() + "\\LAV\\Citt\xC0.NST"));
        const std::wstring wide =
            std::wstring(dir.path().begin(), dir.path().end()) + L"\\LAV\\Citt\u00E0.NST";
        EXPECT_NE(::GetFileAttributesW(wide.c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(env->fileSize(flow), 8);
        EXPECT_EQ(env->listDirectory(folder), Names{"Citt\xE0.NST"});
        EXPECT_TRUE(env->syncFile(flow));
        EXPECT_TRUE(env->syncDirectory(folder));

        const std::string copy = folder + "\\COPIA.NST";
        EXPECT_TRUE(env->copyFile(flow, copy, true));
        EXPECT_FALSE(env->copyFile(flow, copy, true));
        EXPECT_FALSE(env->renameFileNoReplace(copy, flow));
        writeWith(env, copy, "R3\r\n");
        EXPECT_TRUE(env->renameFile(copy, flow));
        EXPECT_EQ(readWith(env, flow), "R3\r\n");
        EXPECT_EQ(env->listDirectory(folder), Names{"Citt\xE0.NST"});
        EXPECT_TRUE(env->deleteFile(flow));
        EXPECT_FALSE(env->fileExists(flow));
        EXPECT_EQ(env->fileSize(flow), -1);
    }
}

// The suite installed on a network share: the paths file names the six
// folders by their UNC paths, and the path rules find every one of them on
// the share itself, its root being the share.
TEST(WindowsEnv, TheSuiteOnANetworkShare) {
    const TempDir home(kShare);
    std::vector<std::string> folders;
    for (const char* name : {"PAR", "LAV", "QRY", "USR", "AUS", "PAT"}) {
        folders.push_back(home.file(name));
        ASSERT_TRUE(Env::Default()->createDirectory(folders.back())) << folders.back();
    }
    home.write("PERCORSI.PAT", pathsFile(folders));
    KroDir paths(home.path());
    EXPECT_EQ(paths.status().value(), 0u);
    EXPECT_EQ(paths.directory(KroDir::kWork), folders[1]);
    EXPECT_EQ(paths.rootOf(KroDir::kWork), std::string(kShare));
}

// One file under every spelling Windows gives it: letter case, "/" for
// "\", "." and ".." in the path, and the C: drive seen through Z: (wine's
// mapping of its own folders); another file, even of the same bytes, is not
// the same.
TEST(WindowsEnv, SameFileByVolumeAndFileIndexWhateverTheSpelling) {
    Env* env = Env::Default();
    const TempDir dir;
    const std::string file = dir.write("DEFDATA.DAT", "05ABC");
    const std::string twin = dir.write("GEMELLO.DAT", "05ABC");
    const std::string name = dir.path().substr(dir.path().find_last_of('\\') + 1);
    std::string slashes = file;
    std::replace(slashes.begin(), slashes.end(), '\\', '/');
    ASSERT_FALSE(driveCThroughZ().empty()) << "ORVAX_WINE_DRIVE_C is not set";
    const std::string throughZ = driveCThroughZ() + dir.path().substr(2) + "\\DEFDATA.DAT";
    for (const std::string& spelling : {lowerCase(file), dir.path() + "\\.\\Defdata.dat", slashes,
                                        dir.path() + "\\..\\" + name + "\\defdata.DAT", throughZ}) {
        EXPECT_TRUE(env->sameFile(file, spelling)) << spelling;
    }
    EXPECT_FALSE(env->sameFile(file, twin));
    EXPECT_FALSE(env->sameFile(file, dir.file("MISSING.DAT")));
    EXPECT_TRUE(env->sameFile(dir.path(), lowerCase(dir.path()) + "\\"));
}

// Windows does not tell names apart by letter case: a name that differs by
// case only is the file already there, which a no-replace rename refuses
// and a copy that must not replace leaves alone.
TEST(WindowsEnv, NamesDifferingByCaseOnlyAreOneFile) {
    Env* env = Env::Default();
    const TempDir dir;
    const std::string file = dir.write("Defdata.dat", "ONE");
    const std::string other = dir.write("ALTRO.DAT", "TWO");
    EXPECT_TRUE(env->fileExists(dir.file("DEFDATA.DAT")));
    EXPECT_EQ(env->fileSize(dir.file("defdata.DAT")), 3);
    EXPECT_FALSE(env->renameFileNoReplace(other, dir.file("DEFDATA.DAT")));
    EXPECT_FALSE(env->copyFile(other, dir.file("DEFDATA.DAT"), true));
    EXPECT_EQ(readBytes(file), "ONE");
    EXPECT_EQ(sorted(env->listDirectory(dir.path())), (Names{"ALTRO.DAT", "Defdata.dat"}));
    // Renaming to another case of its own name keeps the one file.
    EXPECT_TRUE(env->renameFile(file, dir.file("DEFDATA.DAT")));
    EXPECT_EQ(env->listDirectory(dir.path()).size(), 2u);
    EXPECT_EQ(readBytes(dir.file("DEFDATA.DAT")), "ONE");
}

// The sorter reads a flow file (open without sharing writing or deleting):
// the program can neither replace it with a new one nor copy over it nor
// remove it. Each fails at once, the file keeps its bytes, the new file
// stays whole under its own name and no copy is left half made; once the
// sorter lets go, the new file takes the name.
TEST(WindowsEnv, AFileTheSorterHoldsStaysAsItWasAndNothingIsLost) {
    Env* env = Env::Default();
    const TempDir dir;
    const std::string held = dir.write("OrvaxBlocco_001.NST", "OLD\r\n");
    const std::string staged = dir.write("OrvaxBlocco_001.NST.part", "NEW\r\nNEW\r\n");
    SorterHold sorter(held);
    ASSERT_TRUE(sorter.holds());
    EXPECT_FALSE(env->renameFile(staged, held));
    EXPECT_FALSE(env->copyFile(staged, held, false));
    EXPECT_FALSE(env->deleteFile(held));
    KroFileUtilities files;
    EXPECT_EQ(files.copyFile(staged, held, false), KroFileUtilities::kCopyFailed);
    EXPECT_EQ(readBytes(held), "OLD\r\n");
    EXPECT_EQ(readBytes(staged), "NEW\r\nNEW\r\n");
    EXPECT_EQ(sorted(env->listDirectory(dir.path())),
              (Names{"OrvaxBlocco_001.NST", "OrvaxBlocco_001.NST.part"}));

    sorter.release();
    EXPECT_TRUE(env->renameFile(staged, held));
    EXPECT_EQ(readBytes(held), "NEW\r\nNEW\r\n");
    EXPECT_EQ(env->listDirectory(dir.path()), Names{"OrvaxBlocco_001.NST"});
}

// The clock, the login and the host name come from the Windows calls.
TEST(WindowsEnv, ClockLoginAndHostFromTheSystem) {
    Env* env = Env::Default();
    SYSTEMTIME before{};
    ::GetSystemTime(&before);
    const UtcTime now = env->nowUtc();
    EXPECT_EQ(now.year, before.wYear);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
    wchar_t user[257] = {};
    DWORD size = 257;
    ASSERT_TRUE(::GetUserNameW(user, &size));
    EXPECT_EQ(env->loginName(), std::u16string(reinterpret_cast<const char16_t*>(user)));
    EXPECT_FALSE(env->loginName().empty());
    EXPECT_FALSE(env->hostName().empty());
}
