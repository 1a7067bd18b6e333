/*
 * Tests how KroDefData reads the one-line record of DEFDATA.DAT in a suite's user-data folder:
 * field widths, fields ended by a zero byte, the station code and number, limits on the line's
 * length, missing, empty, unopenable and unreadable files, the error texts and random bytes. Each
 * test builds a SuiteTree, which writes a record from its defData fields, changes the fields or
 * the file, then constructs KroDefData on the folder and checks its accessors and status bits.
 * UnopenableEnv refuses chosen paths through the injected environment, and
 * WithoutPermissionOverride takes from the superuser the capabilities that read through file
 * permissions.
 */
#include "environment/KroDefData.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <random>
#include <set>
#include <string>

#include "support/SuiteTree.h"
#include "support/TestEnv.h"

namespace {

// The real system, except that the named files cannot be opened.
class UnopenableEnv : public TestEnv {
public:
    // Only the exact path strings in the set fail; any other string, even another spelling of the
    // same file, goes to the real TestEnv.
    std::FILE* openStream(const std::string& path, const char* mode) override {
        return unopenable.count(path) > 0 ? nullptr : TestEnv::openStream(path, mode);
    }
    std::set<std::string> unopenable;
};

// File permissions stop the superuser only without the capabilities that
// pass them by: this thread lowers them from its effective set for the
// object's life and raises them again after (they stay permitted). For
// another user they are not there and nothing changes.
class WithoutPermissionOverride {
public:
    // Only if capget filled saved_ is a lowered copy written back, so lowered_ ends true only when
    // both calls succeed.
    WithoutPermissionOverride() {
        lowered_ = capabilities(SYS_capget, saved_);
        Data data = saved_;
        // Both capabilities are numbered below 32, so their bits live in the first of the two data
        // words; only the effective set is cleared, leaving them permitted so the destructor can
        // raise them again.
        data[0].effective &= ~(1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH);
        lowered_ = lowered_ && capabilities(SYS_capset, data);
    }
    // Writes back only after a successful lowering, so a failed capget never has the zeroed saved_
    // applied.
    ~WithoutPermissionOverride() {
        if (lowered_) {
            capabilities(SYS_capset, saved_);
        }
    }
    bool lowered() const { return lowered_; }

private:
    using Data = std::array<__user_cap_data_struct, 2>;

    // Version 3 of the header takes two data structs, hence the array of two; pid 0 in the header
    // means the calling thread.
    static bool capabilities(long call, Data& data) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return syscall(call, &header, data.data()) == 0;
    }

    Data saved_{};
    bool lowered_ = false;
};

std::string defDataPath(const SuiteTree& suite) {
    return suite.file(SuiteTree::kUserData, "DEFDATA.DAT");
}

void writeDefDataBytes(const SuiteTree& suite, const std::string& bytes) {
    suite.write(SuiteTree::kUserData, "DEFDATA.DAT", bytes);
}

// The suite's line without its line end, resized (blanks added or cut).
std::string lineOfLength(const DefDataFields& fields, std::size_t length) {
    // The first resize fixes the record at 1024 bytes, so a length of 150 keeps its first 150
    // bytes and 3000 adds 1976 blanks after them.
    std::string line = defDataLine(fields);
    line.resize(1024);
    line.resize(length, ' ');
    return line;
}

// The values left when no record is read: "Generico" and station 1, the rest empty or false,
// unlike an empty file, which reads empty text and station 0.
void expectDefaults(const KroDefData& userData) {
    EXPECT_EQ(userData.firstText(), "Generico");
    EXPECT_EQ(userData.secondText(), "");
    EXPECT_EQ(userData.stationCode(), "");
    EXPECT_EQ(userData.stationNumber(), 1);
    EXPECT_FALSE(userData.firstFlag());
    EXPECT_FALSE(userData.secondFlag());
    EXPECT_EQ(userData.firstPath(), "");
    EXPECT_EQ(userData.secondPath(), "");
}

}  // namespace

TEST(KroDefData, ReadsEveryFieldOfTheSuitesRecord) {
    SuiteTree suite;
    KroDefData userData(suite.folder(SuiteTree::kUserData));
    EXPECT_EQ(userData.status().value(), 0u);
    EXPECT_STREQ(userData.name(), "Dati Utente");
    EXPECT_EQ(userData.firstText(), "Banca di Prova");
    EXPECT_EQ(userData.secondText(), "Filiale Centro");
    EXPECT_EQ(userData.fiveCharCode(), "03069");
    EXPECT_EQ(userData.fortyCharText(), "Via Roma 1");
    EXPECT_EQ(userData.twoCharCode(), "MI");
    EXPECT_EQ(userData.fortySixCharText(), "Milano");
    EXPECT_EQ(userData.stationCode(), "ABC");
    EXPECT_EQ(userData.stationNumber(), 5);
    EXPECT_TRUE(userData.secondFlag());
    EXPECT_FALSE(userData.firstFlag());
    EXPECT_EQ(userData.firstPath(), "C:\\VAULT");
    EXPECT_EQ(userData.secondPath(), "C:\\VAULT\\BACKUP");
}

// Every field is filled to its full width to show that none is cut short and none runs into the
// next.
TEST(KroDefData, FieldsTakeTheirFullWidthAndStopAtAByteZero) {
    SuiteTree suite;
    suite.defData.userName = std::string(50, 'U');
    // A zero byte at position 7 ends the field, so only "Filiale" is read and "Nord" is dropped.
    suite.defData.secondText = std::string("Filiale\0Nord", 12);
    suite.defData.stationNumber = 99;
    // '0' reads as false and '7' as true.
    suite.defData.secondFlag = '0';
    suite.defData.firstFlag = '7';
    suite.defData.path1 = std::string(256, 'P');
    suite.defData.path2 = std::string(512, 'Q');
    // A bare LF line end is read as well as CRLF.
    suite.defData.lineEnd = "\n";
    suite.writeDefData();
    KroDefData userData(suite.folder(SuiteTree::kUserData));
    EXPECT_EQ(userData.firstText(), std::string(50, 'U'));
    EXPECT_EQ(userData.secondText(), "Filiale");
    EXPECT_EQ(userData.stationNumber(), 99);
    EXPECT_FALSE(userData.secondFlag());
    EXPECT_TRUE(userData.firstFlag());
    EXPECT_EQ(userData.firstPath(), std::string(256, 'P'));
    EXPECT_EQ(userData.secondPath(), std::string(512, 'Q'));
}

TEST(KroDefData, StationCodeKeepsUpToFourCharacters) {
    struct Case {
        const char* field;
        const char* code;
    } cases[] = {{"AB  ", "AB"}, {"ABCD", "ABCD"}, {"    ", ""}, {"A B ", "A B"}};
    for (const Case& c : cases) {
        SuiteTree suite;
        suite.defData.stationCode = c.field;
        suite.writeDefData();
        KroDefData userData(suite.folder(SuiteTree::kUserData));
        EXPECT_EQ(userData.stationCode(), c.code) << c.field;
        EXPECT_EQ(userData.stationNumber(), 5) << c.field;
    }
}

// A 1023-byte line reads all but the second path; exactly 1024, with or without a line end, reads
// everything; 1025 or more is ignored entirely, leaving "Generico" and station 1, still with no
// error bit.
TEST(KroDefData, SecondPathOnlyOnAFullLineAndNothingFromAnOverlongOne) {
    struct Case {
        std::size_t length;
        const char* lineEnd;
        const char* secondPath;
        const char* firstText;
    } cases[] = {
        {1023, "\r\n", "", "Banca di Prova"},
        {1024, "\r\n", "C:\\VAULT\\BACKUP", "Banca di Prova"},
        {1024, "", "C:\\VAULT\\BACKUP", "Banca di Prova"},
        {1025, "\r\n", "", "Generico"},
        {1026, "\n", "", "Generico"},
        {3000, "\r\n", "", "Generico"},
    };
    for (const Case& c : cases) {
        SuiteTree suite;
        writeDefDataBytes(suite, lineOfLength(suite.defData, c.length) + c.lineEnd);
        KroDefData userData(suite.folder(SuiteTree::kUserData));
        EXPECT_EQ(userData.status().value(), 0u) << c.length;
        EXPECT_EQ(userData.secondPath(), c.secondPath) << c.length;
        EXPECT_EQ(userData.firstText(), c.firstText) << c.length;
        // The station number shows which branch ran: 5 from the record, 1 the default.
        EXPECT_EQ(userData.stationNumber(), c.length <= 1024 ? 5 : 1) << c.length;
    }
}

// Fields that start past byte 150 read empty, the number 0 and the flag false, not the defaults of
// a missing file.
TEST(KroDefData, FieldsBeyondAShortLineReadEmpty) {
    SuiteTree suite;
    writeDefDataBytes(suite, lineOfLength(suite.defData, 150) + "\r\n");
    KroDefData userData(suite.folder(SuiteTree::kUserData));
    EXPECT_EQ(userData.status().value(), 0u);
    EXPECT_EQ(userData.fortyCharText(), "Via Roma 1");
    EXPECT_EQ(userData.twoCharCode(), "MI");
    // The line ends three characters into the forty-six-character field, so that field keeps only
    // what it holds.
    EXPECT_EQ(userData.fortySixCharText(), "Mil");  // cut by the end of the line
    EXPECT_EQ(userData.stationCode(), "");
    EXPECT_EQ(userData.stationNumber(), 0);
    EXPECT_FALSE(userData.secondFlag());
}

TEST(KroDefData, MissingFileLeavesTheDefaultsWithoutError) {
    SuiteTree suite;
    std::filesystem::remove(defDataPath(suite));
    KroDefData userData(suite.folder(SuiteTree::kUserData));
    EXPECT_EQ(userData.status().value(), 0u);
    expectDefaults(userData);

    // An empty folder name is treated as a missing file: defaults and no error bit.
    KroDefData noFolder("");
    EXPECT_EQ(noFolder.status().value(), 0u);
    expectDefaults(noFolder);
}

// Either spelling of the renamed file is still found and read.
TEST(KroDefData, FileIsFoundWhateverTheCaseOfItsName) {
    for (const char* name : {"Defdata.dat", "defdata.DAT"}) {
        SuiteTree suite;
        std::filesystem::rename(defDataPath(suite), suite.file(SuiteTree::kUserData, name));
        KroDefData userData(suite.folder(SuiteTree::kUserData));
        EXPECT_EQ(userData.status().value(), 0u) << name;
        EXPECT_EQ(userData.stationCode(), "ABC") << name;
    }
}

// An empty file counts as a record with nothing in it, so fields read empty and the number 0
// rather than the defaults, and the file is not removed.
TEST(KroDefData, EmptyFileGivesEmptyFieldsAndIsLeftInPlace) {
    SuiteTree suite;
    writeDefDataBytes(suite, "");
    KroDefData userData(suite.folder(SuiteTree::kUserData));
    EXPECT_EQ(userData.status().value(), 0u);
    EXPECT_EQ(userData.firstText(), "");
    EXPECT_EQ(userData.stationNumber(), 0);
    EXPECT_TRUE(fileExists(defDataPath(suite)));
}

// Read access alone is enough; the file is not opened for writing.
TEST(KroDefData, ReadOnlyFileIsRead) {
    SuiteTree suite;
    std::filesystem::permissions(defDataPath(suite), std::filesystem::perms::owner_read);
    KroDefData userData(suite.folder(SuiteTree::kUserData));
    EXPECT_EQ(userData.status().value(), 0u);
    EXPECT_EQ(userData.stationNumber(), 5);
}

TEST(KroDefData, ExistingFileThatCannotBeOpenedSetsBit0) {
    SuiteTree suite;
    UnopenableEnv env;
    env.unopenable.insert(defDataPath(suite));
    // The injected environment refuses the open, which sets bit 0 while the station number keeps
    // its default of 1.
    KroDefData refused(suite.folder(SuiteTree::kUserData), &env);
    EXPECT_EQ(refused.status().value(), 1u);
    EXPECT_EQ(refused.stationNumber(), 1);

    std::filesystem::remove(defDataPath(suite));
    // A directory where the file should be fails the same way with no injected environment, and
    // every default is kept.
    std::filesystem::create_directory(defDataPath(suite));
    KroDefData directory(suite.folder(SuiteTree::kUserData));
    EXPECT_EQ(directory.status().value(), 1u);
    expectDefaults(directory);
}

TEST(KroDefData, UnreadableFileSetsBit0) {
    SuiteTree suite;
    std::filesystem::permissions(defDataPath(suite), std::filesystem::perms::none);
    const WithoutPermissionOverride asAnyUser;  // root too
    // With no permission bits, only a process lacking the override capabilities is refused, so the
    // test stops if they could not be lowered.
    ASSERT_TRUE(asAnyUser.lowered());
    KroDefData userData(suite.folder(SuiteTree::kUserData));
    EXPECT_EQ(userData.status().value(), 1u);
}

TEST(KroDefData, NamesItsBits) {
    KroDefData userData("");
    // Index 2 has no meaning of its own and gets the generic text, trailing blank included;
    // errorTextW gives the same text in UTF-16.
    EXPECT_STREQ(userData.errorText(0), "Errore in lettura Dati Utente");
    EXPECT_STREQ(userData.errorText(1), "Dimensione di 'Defdata.dat' inattesa");
    EXPECT_STREQ(userData.errorText(2), "Errore non definito ");
    EXPECT_EQ(userData.errorTextW(0), u"Errore in lettura Dati Utente");
}

TEST(KroDefData, SurvivesArbitraryBytes) {
    SuiteTree suite;
    // A fixed seed makes every run write the same bytes, so a failure can be repeated.
    std::mt19937 random(20240531);
    // The sizes sit on both sides of the 1024-byte limit and around 200.
    for (std::size_t size : {1u, 2u, 4u, 199u, 200u, 1023u, 1024u, 1025u, 1026u, 1027u, 5000u}) {
        for (int round = 0; round < 8; ++round) {
            std::string bytes(size, '\0');
            for (char& byte : bytes) {
                byte = static_cast<char>(random() & 0xFF);
            }
            writeDefDataBytes(suite, bytes);
            KroDefData userData(suite.folder(SuiteTree::kUserData));
            // Random bytes never set an error bit, and the code and number stay within four
            // characters and 0 to 99.
            EXPECT_EQ(userData.status().value(), 0u);
            EXPECT_LE(userData.stationCode().size(), 4u);
            EXPECT_LE(userData.stationNumber(), 99);
            EXPECT_GE(userData.stationNumber(), 0);
        }
    }
}
