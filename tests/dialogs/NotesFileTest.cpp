// The revision-notes file: its name, reading its lines whatever the line
// ends, the code page and the UTF-8 mark, and writing them back.
#include "dialogs/NotesFile.h"

#include <gtest/gtest.h>

#include <vector>

#include "dialogs/NotesTestSupport.h"
#include "support/TempDir.h"

namespace {

using Lines = std::vector<std::u16string>;

}  // namespace

// The folder is taken as written, with or without a trailing separator, and never gets a doubled
// one; a bare relative name has no separator of its own, so nativePath supplies the platform's,
// giving "param", separator, "Vantrell.REV".
TEST(NotesFile, PathJoinsFolderNameAndExtensionWithTheFoldersOwnSeparator) {
    struct Case {
        const char* folder;
        std::string expected;
    };
    const Case cases[] = {
        {"D:\\VAULT\\PARAM", "D:\\VAULT\\PARAM\\Vantrell.REV"},
        {"D:\\VAULT\\PARAM\\", "D:\\VAULT\\PARAM\\Vantrell.REV"},
        {"/srv/vault/param", "/srv/vault/param/Vantrell.REV"},
        {"/srv/vault/param/", "/srv/vault/param/Vantrell.REV"},
        {"param", nativePath("param/Vantrell.REV")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NotesFile::pathFor(c.folder, "Vantrell"), c.expected) << c.folder;
    }
}

// A final line end closes the last line rather than opening an empty one, so "\r\n" alone is one
// empty line and an empty file has no lines; in "uno\rdue\r\n\r\n" the lone CR, then each CRLF,
// ends a line, giving three.
TEST(NotesFile, ReadsLinesEndedByCrLfCrOrLfWithoutAnExtraLastLine) {
    struct Case {
        const char* bytes;
        Lines expected;
    };
    const Case cases[] = {
        {"uno\r\ndue\r\n", {u"uno", u"due"}},
        {"uno\ndue", {u"uno", u"due"}},
        {"uno\rdue\r\n\r\n", {u"uno", u"due", u""}},
        {"\r\n", {u""}},
        {"", {}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.write("X.REV", c.bytes);
        NotesFile file;
        // Seeded with a line so the check shows that load replaces the vector's contents rather
        // than appending to them.
        Lines lines{u"old"};
        ASSERT_EQ(file.load(path, &lines), NotesFile::kLoaded);
        EXPECT_EQ(lines, c.expected) << c.bytes;
    }
}

// A file in the code page stays in the code page; one marked as UTF-8 stays
// UTF-8, so that no character outside the code page is lost.
TEST(NotesFile, SavesAFileBackInTheEncodingItWasReadIn) {
    // The first case has no mark and is read through the code page; the second starts with the
    // UTF-8 mark, which save must write again for the bytes to match.
    struct Case {
        std::string bytes;
        std::u16string line;
    } cases[] = {
        {"Citt\xE0 \x80 5\r\n", u"Citt\u00E0 \u20AC 5"},
        {"\xEF\xBB\xBF\xE2\x86\x92 rev\r\n", u"\u2192 rev"},  // mark, then U+2192 " rev"
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir.write("X.REV", c.bytes);
        NotesFile file;
        Lines lines;
        ASSERT_EQ(file.load(path, &lines), NotesFile::kLoaded) << c.bytes;
        EXPECT_EQ(lines, Lines{c.line}) << c.bytes;

        ASSERT_TRUE(file.save(path, lines));
        // Byte-for-byte equality checks that the encoding, the mark and the CRLF line end all come
        // back unchanged.
        EXPECT_EQ(readBytes(path), c.bytes);
    }
}

TEST(NotesFile, TellsAMissingFileFromAnUnreadableOne) {
    TempDir dir;
    Lines lines{u"kept"};
    NotesFile file;
    EXPECT_EQ(file.load(dir.file("NONE.REV"), &lines), NotesFile::kMissing);
    // A directory at the path counts as missing, not as unreadable.
    EXPECT_EQ(file.load(dir.path(), &lines), NotesFile::kMissing);  // a directory

    // The environment makes an existing file fail to read, and load must then report kUnreadable
    // and leave the caller's lines as they were.
    UnreadableEnv env;
    NotesFile unreadable(&env);
    EXPECT_EQ(unreadable.load(dir.write("X.REV", "uno\r\n"), &lines), NotesFile::kUnreadable);
    EXPECT_EQ(lines, Lines{u"kept"});
}

TEST(NotesFile, SaveReplacesTheFileAndFailsWhereNoFileCanBeMade) {
    TempDir dir;
    // The old content is longer than the new, so matching bytes show save cuts the file rather
    // than writing over its start.
    const std::string path = dir.write("X.REV", "a much longer old content\r\n");
    NotesFile file;
    ASSERT_TRUE(file.save(path, {u"uno", u"", u"tre"}));
    // Every line, the last included, ends with CRLF, and an empty line becomes a bare CRLF.
    EXPECT_EQ(readBytes(path), "uno\r\n\r\ntre\r\n");

    // Save reports a folder that does not exist by returning false.
    EXPECT_FALSE(file.save(dir.file("missing-folder/X.REV"), {u"uno"}));
}
