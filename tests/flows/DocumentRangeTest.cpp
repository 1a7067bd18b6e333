/*
 * Tests how DocumentRange turns KroDate values into the "YYYY-MM-DD" text the statements use and
 * sorts strings into usable SQL dates and type codes. Against a server, it also checks a range and
 * fills a catalog statement with the range's table, type code and dates. A table name it refuses
 * is reported through the message box. An empty date or a quoted type code is reported as a
 * listener error.
 */
#include "flows/DocumentRange.h"

#include <gtest/gtest.h>

#include "FlowFixture.h"
#include "core/KroDate.h"
#include "db/KroTableCatalog.h"

TEST(DocumentRange, TakesTheDatesAsTheStatementsWriteThem) {
    KroDate from;
    ASSERT_TRUE(from.set(5, 3, 2024));
    KroDate to;
    ASSERT_TRUE(to.set(31, 12, 2024));
    const DocumentRange range("DOC", "01", from, to);
    EXPECT_EQ(range.from(), "2024-03-05");
    EXPECT_EQ(range.to(), "2024-12-31");

    KroDate bad;
    EXPECT_FALSE(bad.parse("0102"));
    // A KroDate that failed to parse gives an empty text, and check refuses an empty date, as the
    // server test below shows.
    EXPECT_EQ(DocumentRange("DOC", "01", bad, to).from(), "");
}

TEST(DocumentRange, KnowsDatesAndTypeCodesThatMayGoIntoAStatement) {
    struct Case {
        const char* text;
        bool date;
        bool typeCode;
    };
    // A date must be exactly four, two and two digits joined by hyphens, with nothing after them.
    // A type code is refused for a quote, a backslash, a line break or the byte 0x7F, while an
    // empty code, a blank and a byte above 0x7F all pass.
    const Case cases[] = {
        {"2024-03-05", true, true},   {"2024-3-05", false, true}, {"2024/03/05", false, true},
        {"2024-03-05 ", false, true}, {"", false, true},          {"01", false, true},
        {"C A", false, true},         {"0'1", false, false},      {"0\\1", false, false},
        {"0\n1", false, false},       {"\x7F", false, false},     {"\xE8", false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DocumentRange::isSqlDate(c.text), c.date) << c.text;
        EXPECT_EQ(DocumentRange::isUsableTypeCode(c.text), c.typeCode) << c.text;
    }
}

class DocumentRangeOnServer : public FlowTest {};

TEST_F(DocumentRangeOnServer, FillsAStatementAndRefusesWhatMustNotGoIntoIt) {
    const DocumentRange range(kDoc, "0A", "2024-03-01", "2024-03-05");
    EXPECT_TRUE(range.check(gateway, listener));
    EXPECT_EQ(range.fill(KroTableCatalog::kRecalledFlowDocuments, gateway),
              "SELECT Serial, T1, T2, T3, T4 FROM DOC USE INDEX () WHERE TC='0A' AND Data_Carico "
              "between '2024-03-01' AND '2024-03-05' ORDER BY Condizione, Data_carico, Prg, "
              "Doc_Prg");

    // The hyphenated table name goes to the message box as its only text, not to the listener, so
    // listener.errors then holds just the two later refusals, in order.
    EXPECT_FALSE(DocumentRange("DOC-1", "01", "2024-03-01", "2024-03-05").check(gateway, listener));
    EXPECT_EQ(box.shown.size(), 1u);
    EXPECT_FALSE(DocumentRange(kDoc, "01", "", "2024-03-05").check(gateway, listener));
    EXPECT_FALSE(DocumentRange(kDoc, "0'", "2024-03-01", "2024-03-05").check(gateway, listener));
    EXPECT_EQ(listener.errors,
              (Texts{"Data carico non valida: \"\" - \"2024-03-05\"",
                     "Codice tipo documento non ammesso in un'istruzione SQL: \"0'\""}));
}
