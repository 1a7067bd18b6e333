// The witness file: its name, the record read at its offsets, the default
// record of a new station, and every way the file can fail.
#include "environment/KroWitness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "support/SuiteTree.h"
#include "support/TempDir.h"
#include "support/TestEnv.h"

namespace {

// Builds a status mask with only bit n set, so an expected status reads as an OR of named bits; n
// must be 0 to 31 or the shift is undefined.
constexpr uint32_t bit(int n) {
    return 1u << n;
}

// A witness record with one field changed by the caller.
std::string recordWith(void (*change)(WitnessFields&)) {
    // Starts from the default record, the same one the other tests write unchanged, so the record
    // differs from it only in what the caller edits.
    WitnessFields fields;
    change(fields);
    return witnessRecord(fields);
}

// Streams asked for update or creation are opened differently: refused,
// opened read-only (writes fail at once) or sent to /dev/full (writes fail
// when flushed).
class StreamEnv : public TestEnv {
public:
    // kNormal passes every open through; the other three alter only opens that are not plain
    // reads.
    enum class Update { kNormal, kRefused, kReadOnly, kFullDevice };

    explicit StreamEnv(Update update) : update_(update) {}

    std::FILE* openStream(const std::string& path, const char* mode) override {
        const std::string asked(mode);
        // Plain "rb" opens always pass through, so the record can still be read while update or
        // creation is made to fail.
        if (update_ == Update::kNormal || asked == "rb") {
            return TestEnv::openStream(path, mode);
        }
        switch (update_) {
            case Update::kRefused:
                // Only an update open in "rb+" is refused; any other mode still reaches the file.
                return asked == "rb+" ? nullptr : TestEnv::openStream(path, mode);
            case Update::kReadOnly:
                // Creates the file empty first, so the read-only "rb" open below succeeds even
                // when the file was missing; any write on the returned stream then fails at once.
                if (std::FILE* created = TestEnv::openStream(path, "ab")) {
                    std::fclose(created);
                }
                return TestEnv::openStream(path, "rb");
            default:
                // /dev/full accepts the open, but each write fails with no space once it is
                // flushed; the real path is never touched.
                return TestEnv::openStream("/dev/full", "wb+");
        }
    }

private:
    Update update_;
};

}  // namespace

TEST(KroWitness, ReadsTheStationsRecordAndLeavesTheFileAsItWas) {
    SuiteTree suite;
    // Taken before the constructor runs, so any write made while reading would show in the
    // comparison at the end.
    const std::string before = readBytes(suite.witnessPath());
    KroWitness witness(suite.folder(SuiteTree::kWork), "ABC", 5);

    EXPECT_EQ(witness.status().value(), 0u);
    EXPECT_STREQ(witness.name(), "Classe Testimone");
    EXPECT_STREQ(witness.jobName(), "EFFETTI01_CA");
    EXPECT_EQ(witness.jobDate().day(), 31);
    EXPECT_EQ(witness.jobDate().month(), 5);
    EXPECT_EQ(witness.jobDate().year(), 2024);
    EXPECT_EQ(witness.code(), "00000");
    EXPECT_EQ(witness.auxiliaryCode(), "   ");
    EXPECT_TRUE(witness.running());
    EXPECT_TRUE(witness.secondFlag());
    EXPECT_EQ(witness.counter(), 42u);
    EXPECT_EQ(witness.stationNumber(), 5u);
    // With no bit set and a job present, exchange without writing answers 1; in the other tests a
    // set bit makes it answer 0.
    EXPECT_EQ(witness.exchange(suite.folder(SuiteTree::kWork), false), 1);
    EXPECT_EQ(readBytes(suite.witnessPath()), before);
}

TEST(KroWitness, ReadsTheOtherStatesAndTrimsTheCode) {
    TempDir dir;
    WitnessFields fields;
    fields.state = "STOP";
    fields.secondFlag = 'N';
    fields.code = "12";
    fields.auxiliary = "XY";
    fields.counter = 999999;
    dir.write("WITNESS.ABC.005", witnessRecord(fields));
    KroWitness witness(dir.path(), "ABC", 5);

    EXPECT_EQ(witness.status().value(), 0u);
    EXPECT_FALSE(witness.running());
    EXPECT_FALSE(witness.secondFlag());
    // The code loses its padding, while the auxiliary code keeps its three-character width, filled
    // with a blank: "XY" becomes "XY ".
    EXPECT_EQ(witness.code(), "12");
    EXPECT_EQ(witness.auxiliaryCode(), "XY ");
    EXPECT_EQ(witness.counter(), 999999u);
}

// Codes longer than three characters become "~~~", the number is always padded to three digits,
// and an empty code leaves two dots side by side.
TEST(KroWitness, NamesTheFileByStationCodeAndThreeDigitNumber) {
    const struct {
        const char* code;
        uint32_t number;
        const char* fileName;
    } cases[] = {
        {"ABC", 5, "WITNESS.ABC.005"},   {"AB", 7, "WITNESS.AB.007"},
        {"ABCD", 12, "WITNESS.~~~.012"}, {"ABCDEF", 99, "WITNESS.~~~.099"},
        {"", 0, "WITNESS..000"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        // Each case holds the default record, so reading its job name back proves that the named
        // file was the one opened.
        dir.write(c.fileName, witnessRecord(WitnessFields()));
        KroWitness witness(dir.path(), c.code, c.number);
        EXPECT_EQ(witness.status().value(), 0u) << c.fileName;
        EXPECT_STREQ(witness.jobName(), "EFFETTI01_CA") << c.fileName;
        EXPECT_EQ(witness.fileNameIn(dir.path()), dir.file(c.fileName));
        // A folder that already ends in a slash gets no second one.
        EXPECT_EQ(witness.fileNameIn(dir.path() + "/"), dir.path() + "/" + c.fileName);
    }
}

TEST(KroWitness, MissingFileIsCreatedWithTheDefaultRecordOfToday) {
    TempDir dir;
    TestEnv env;
    // 23:59 on 5 March 2024 is written as "050324", day, month and two-digit year, so the record
    // carries that day.
    env.now = UtcTime{2024, 3, 5, 23, 59, 0};
    KroWitness created(dir.path(), "ABC", 7, &env);

    // The default record names its job "*****", so a newly created witness already reports no job.
    EXPECT_EQ(created.status().value(), bit(KroWitness::kNoJobBit));
    EXPECT_STREQ(created.jobName(), "*****");
    WitnessFields expected;
    expected.state = "STOP";
    expected.secondFlag = 'N';
    expected.date = "050324";
    expected.stationNumber = 7;
    expected.jobName = "*****";
    expected.counter = 0;
    EXPECT_EQ(readBytes(dir.file("WITNESS.ABC.007")), witnessRecord(expected));

    // Built without the environment, it reads what the first object wrote and must find the same
    // no-job state and date.
    KroWitness reread(dir.path(), "ABC", 7);
    EXPECT_EQ(reread.status().value(), bit(KroWitness::kNoJobBit));
    EXPECT_EQ(reread.exchange(dir.path(), false), 0);
    EXPECT_EQ(reread.jobDate().day(), 5);
    EXPECT_EQ(reread.jobDate().month(), 3);
    EXPECT_EQ(reread.jobDate().year(), 2024);
    EXPECT_FALSE(reread.running());
}

TEST(KroWitness, StationNumberOf100OrMoreLeavesTheFileUntouched) {
    // Numbers from 100 up cannot take three digits; the largest uint32_t checks that no
    // wrap-around brings the number back into range.
    for (const uint32_t number : {100u, 999u, std::numeric_limits<uint32_t>::max()}) {
        TempDir dir;
        KroWitness witness(dir.path(), "ABC", number);
        EXPECT_EQ(witness.status().value(), bit(KroWitness::kBadStationBit)) << number;
        EXPECT_EQ(witness.jobName(), nullptr) << number;
        EXPECT_EQ(witness.exchange(dir.path(), true), 0) << number;
        // Nothing is created, not even by an exchange asked to write.
        EXPECT_TRUE(Env::Default()->listDirectory(dir.path()).empty()) << number;
    }
}

TEST(KroWitness, JobNameEndsAtByteZeroOrFiftyCharactersAndFiveAsterisksMeanNoJob) {
    // Fifty characters starting with J and ending with Z, so a cut at either end would show.
    const std::string fifty = "J" + std::string(48, 'x') + "Z";
    const struct {
        const char* label;
        std::string jobName;
        bool zeroAfterName;
        std::string expected;
        uint32_t status;
    } cases[] = {
        {"no job", "*****", true, "*****", bit(KroWitness::kNoJobBit)},
        {"asterisks then more", "*****X", true, "*****X", bit(KroWitness::kNoJobBit)},
        {"four asterisks", "****X", true, "****X", 0},
        {"fifty characters, nothing after", fifty, false, fifty, 0},
        {"blanks after the name", "EFFETTI01", false, "EFFETTI01", 0},
        {"byte 0 inside", std::string("AB\0CD", 5), false, "AB", 0},
    };
    for (const auto& c : cases) {
        TempDir dir;
        WitnessFields fields;
        fields.jobName = c.jobName;
        fields.zeroAfterName = c.zeroAfterName;
        fields.auxiliary = "QQQ";  // right after the 50 characters of the name
        dir.write("WITNESS.ABC.005", witnessRecord(fields));
        KroWitness witness(dir.path(), "ABC", 5);
        EXPECT_EQ(witness.status().value(), c.status) << c.label;
        ASSERT_NE(witness.jobName(), nullptr) << c.label;
        EXPECT_EQ(std::string(witness.jobName()), c.expected) << c.label;
        // Here exchange answers 1 exactly for the cases with a clear status.
        EXPECT_EQ(witness.exchange(dir.path(), false), c.status == 0 ? 1 : 0) << c.label;
    }
}

TEST(KroWitness, ShortRecordOrBadDateIsAReadError) {
    // The default record is 300 bytes long: one byte short fails, and extra bytes after it are
    // ignored.
    const std::string record = witnessRecord(WitnessFields());
    const struct {
        const char* label;
        std::string bytes;
        uint32_t status;
    } cases[] = {
        {"299 bytes", record.substr(0, 299), bit(KroWitness::kReadErrorBit)},
        {"empty file", "", bit(KroWitness::kReadErrorBit)},
        {"day 32", recordWith([](WitnessFields& f) { f.date = "320524"; }),
         bit(KroWitness::kReadErrorBit)},
        {"letters for a date", recordWith([](WitnessFields& f) { f.date = "ABCDEF"; }),
         bit(KroWitness::kReadErrorBit)},
        {"no job and no date", recordWith([](WitnessFields& f) {
             f.date = "      ";
             f.jobName = "*****";
         }),
         bit(KroWitness::kReadErrorBit) | bit(KroWitness::kNoJobBit)},
        {"301 bytes: only record 0 counts", record + "X", 0},
    };
    for (const auto& c : cases) {
        TempDir dir;
        dir.write("WITNESS.ABC.005", c.bytes);
        KroWitness witness(dir.path(), "ABC", 5);
        // The blank date with a no-job name sets both bits, so the no-job check does not depend on
        // reading the date.
        EXPECT_EQ(witness.status().value(), c.status) << c.label;
    }
}

TEST(KroWitness, WitnessThatCannotBeOpenedForUpdateSetsBitZero) {
    SuiteTree suite;
    const std::string work = suite.folder(SuiteTree::kWork);
    const std::string before = readBytes(suite.witnessPath());

    // Only the update open fails: the status holds the cannot-open bit alone and the file's bytes
    // stay as they were.
    StreamEnv readOnly(StreamEnv::Update::kRefused);
    KroWitness refused(work, "ABC", 5, &readOnly);
    EXPECT_EQ(refused.status().value(), bit(KroWitness::kCannotOpenBit));
    EXPECT_EQ(readBytes(suite.witnessPath()), before);

    ASSERT_TRUE(Env::Default()->createDirectory(work + "/WITNESS.XY.005"));
    KroWitness directory(work, "XY", 5);
    // A directory under the witness name is checked with test, since further bits may come with
    // it.
    EXPECT_TRUE(directory.status().test(KroWitness::kCannotOpenBit));

    // A missing folder: the default record cannot be created.
    KroWitness noFolder(suite.home() + "/NOWHERE", "ABC", 5);
    // With the folder missing, the default no-job record is used and cannot be created, so both
    // bits are set.
    EXPECT_EQ(noFolder.status().value(),
              bit(KroWitness::kCannotOpenBit) | bit(KroWitness::kNoJobBit));

    // A station code with a separator would name a file in another folder.
    ASSERT_TRUE(Env::Default()->createDirectory(work + "/WITNESS.A"));
    // A real record sits at the path that "A/B" would spell, yet the status is cannot-open: the
    // separator is never followed into the subfolder.
    suite.write(SuiteTree::kWork, "WITNESS.A/B.005", witnessRecord(WitnessFields()));
    KroWitness separator(work, "A/B", 5);
    EXPECT_EQ(separator.status().value(), bit(KroWitness::kCannotOpenBit));
}

TEST(KroWitness, DefaultRecordThatCannotBeWrittenSetsBitFour) {
    // Both ways the file gets created and the default record's write fails: at once when
    // read-only, at the flush on /dev/full.
    for (const auto update : {StreamEnv::Update::kReadOnly, StreamEnv::Update::kFullDevice}) {
        TempDir dir;
        StreamEnv env(update);
        KroWitness witness(dir.path(), "ABC", 5, &env);
        EXPECT_EQ(witness.status().value(),
                  bit(KroWitness::kWriteErrorBit) | bit(KroWitness::kNoJobBit));
    }
}

TEST(KroWitness, WritingPutsTheSameRecordBack) {
    SuiteTree suite;
    const std::string before = readBytes(suite.witnessPath());
    KroWitness witness(suite.folder(SuiteTree::kWork), "ABC", 5);
    // Writing back what was read must give exactly the same bytes on disk.
    EXPECT_EQ(witness.exchange(suite.folder(SuiteTree::kWork), true), 1);
    EXPECT_EQ(witness.status().value(), 0u);
    EXPECT_EQ(readBytes(suite.witnessPath()), before);
}

TEST(KroWitness, ArbitraryBytesNeverCrashAndKeepTheFieldsInBounds) {
    // A fixed seed makes every run draw the same bytes.
    std::mt19937 random(20240531);
    std::uniform_int_distribution<int> byte(0, 255);
    // Sizes around the 300-byte record, plus tiny and doubled files.
    for (const std::size_t size : {1u, 5u, 299u, 300u, 301u, 600u}) {
        for (int round = 0; round < 20; ++round) {
            std::string bytes(size, ' ');
            for (char& b : bytes) {
                b = static_cast<char>(byte(random));
            }
            TempDir dir;
            dir.write("WITNESS.ABC.005", bytes);
            KroWitness witness(dir.path(), "ABC", 5);
            // No bit above bit four may be set, whatever the bytes.
            EXPECT_EQ(witness.status().value() & ~0x1Fu, 0u);
            // The fields are checked only when a job name was produced; then the code stays within
            // five characters and the auxiliary code keeps exactly three.
            if (witness.jobName() != nullptr) {
                EXPECT_LE(std::string(witness.jobName()).size(), KroWitness::kMaxJobName);
                EXPECT_LE(witness.code().size(), 5u);
                EXPECT_EQ(witness.auxiliaryCode().size(), 3u);
            }
        }
    }
}
