/*
 * Exercises the database gateway against a live test server through the GatewayTest fixture. The
 * fixture supplies the gateway, a recording message box, a scratch directory and a test database.
 * Tests connect by loading a connection-string file, then drive numbered data sets through run,
 * prepare, execute and the table helpers. Results are read back through the gateway's data sets or
 * straight from the database. Every message the gateway shows lands in box.shown, so tests check
 * both return values and exactly which texts were displayed. Some tests route the connection
 * through a relay and cut it to simulate a server that went away.
 */
#include "db/KroDBUtils.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "GatewayFixture.h"
#include "db/KroCnnString.h"
#include "platform/MySqlDataSource.h"
#include "platform/MySqlQuery.h"
#include "platform/MySqlTable.h"

namespace {

// Shown whenever a data-set index is neither -1 nor within 0 to dataSetCount()-1. It is compared
// verbatim by the range tests and after freeDataSets.
constexpr const char* kOutOfRange = "La query impostata non e' nell'intervallo ammesso";

// Turns each byte into two uppercase hex digits, high nibble first, so text can be handed to
// UNHEX. For example, the byte 0xC3 gives "C3".
std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    // Iterating as unsigned char keeps bytes of 0x80 and above non-negative, so c >> 4 stays
    // within 0..15 and indexes the digit table.
    for (unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

// The text a connect throws, "" when it does not.
std::string connectFailure(KroDBUtils& gateway) {
    // Only std::runtime_error is turned into text; any other exception type escapes and fails the
    // calling test.
    try {
        gateway.connect(true);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    // An empty result means connect(true) returned normally. Callers compare the result against
    // the gateway's own failure texts.
    return "";
}

}  // namespace

// The fixture's gateway has six data sets, with the utility set last at index 5. Index -1 selects
// that same utility set, and index 6, one past the end, yields null.
TEST_F(GatewayTest, IsBuiltWithNPlusOneDataSetsAndWaitsForAConnectionString) {
    EXPECT_EQ(gateway.dataSetCount(), 6);
    EXPECT_EQ(gateway.utilityIndex(), 5);
    EXPECT_EQ(gateway.databaseType(), 3);
    EXPECT_EQ(gateway.utilityDataSet(), gateway.query(5)->component());
    EXPECT_EQ(gateway.query(-1), gateway.query(5));
    EXPECT_EQ(gateway.query(6), nullptr);
    EXPECT_NE(gateway.query(0)->asQuery(), nullptr);
    EXPECT_FALSE(gateway.connected());
    EXPECT_FALSE(gateway.hasConnectionString());
    EXPECT_FALSE(gateway.loginPrompt());
    // Only status bit 2 is set (1u << 2 == 4), matching errorText(2), the missing connection
    // string. Status bits and errorText indexes line up, and index 4 is the generic fallback text.
    EXPECT_EQ(gateway.status().value(), 1u << 2);
    EXPECT_STREQ(gateway.errorText(2), "Stringa di connessione mancante o non dichiarata");
    EXPECT_STREQ(gateway.errorText(0), "Nessun Nome Database dichiarato");
    EXPECT_STREQ(gateway.errorText(1), "Nessun Nome Catalogo (Alias) dichiarato");
    EXPECT_STREQ(gateway.errorText(3), "Server non dichiarato o non raggiungibile");
    EXPECT_STREQ(gateway.errorText(4), "Errore non definito");
    EXPECT_EQ(gateway.name(), nullptr);

    // The second argument gives the number of numbered sets, and the third is a bitmask choosing
    // tables. With 0b101, indexes 0 and 2 come out as tables and index 1 as a query.
    KroMy_DBUtils mixed(box, 2, 0b101);
    EXPECT_NE(mixed.query(0)->asTable(), nullptr);
    EXPECT_NE(mixed.query(1)->asQuery(), nullptr);
    EXPECT_NE(mixed.query(2)->asTable(), nullptr);
    EXPECT_EQ(mixed.queryObject(1), mixed.query(1)->component());
    // With two numbered sets plus the utility set, the valid indexes are 0 to 2, so 3 yields null.
    EXPECT_EQ(mixed.queryObject(3), nullptr);
}

TEST_F(GatewayTest, ConnectsWithTheConnectionStringAndDisconnects) {
    // Without a loaded connection string, asking to connect throws instead of returning. Asking to
    // disconnect with connect(false) never throws.
    EXPECT_EQ(connectFailure(gateway), "Stato della connessione alterato");
    EXPECT_NO_THROW(gateway.connect(false));

    const std::string missing = dir.file("NONE.CNS");
    // A missing file makes the load return false, leaves status bit 2 set and shows an
    // open-failure message naming the path.
    EXPECT_FALSE(gateway.loadConnectionString(missing));
    EXPECT_TRUE(gateway.status().test(2));
    EXPECT_EQ(lastShown(), "Apertura di " + missing + "\r\n non riuscita");
    EXPECT_EQ(connectFailure(gateway), "Stato della connessione alterato");

    // The fixture's connect() loads a valid string and connects, which clears every status bit.
    connect();
    EXPECT_EQ(gateway.status().value(), 0u);
    EXPECT_TRUE(gateway.hasConnectionString());
    EXPECT_EQ(gateway.databaseName(), db.name());
    EXPECT_EQ(text::toNarrow(gateway.connectionString()->value(KroCnnString::kDataSource)),
              testServer().host);
    // The run arguments are the SQL, a mode (1 opens a result set), a show-failure flag, a
    // data-set index and a flag that wraps the statement in its own transaction. The later tests
    // bear out these meanings.
    EXPECT_TRUE(gateway.run("SELECT 1 AS one", 1, true, 0, true));

    // After disconnecting, run refuses without reaching the server and shows the
    // inactive-connection message.
    gateway.connect(false);
    EXPECT_FALSE(gateway.connected());
    EXPECT_FALSE(gateway.run("SELECT 1", 1, true, 0, false));
    EXPECT_EQ(lastShown(), "Connessione al database non attiva");

    // The same gateway connects again.
    ASSERT_NO_THROW(gateway.connect(true));
    EXPECT_TRUE(gateway.run("SELECT 1", 1, true, 0, true));

    // Freeing the connection string returns the gateway to its initial state, where connect(true)
    // throws again.
    gateway.freeConnectionString();
    EXPECT_FALSE(gateway.hasConnectionString());
    EXPECT_EQ(connectFailure(gateway), "Stato della connessione alterato");
}

TEST_F(GatewayTest, ARefusedConnectionThrowsTheServersMessageWithoutThePassword) {
    const TestServer& server = testServer();
    // Lines of at most 102 characters.
    const std::string base =
        "Data Source=" + server.host + ";Initial Catalog=" + db.name() + "\r\n";
    // Each case pairs a connection-string body with a substring that the thrown text must contain.
    struct Case {
        std::string entries;
        const char* expected;
    };
    // The cases cover a wrong password, a password equal to the user name, a closed port, a
    // missing Data Source and a missing Initial Catalog. The last two fail on the gateway's own
    // checks with errorText(3) and errorText(0), not on a server reply.
    const Case cases[] = {
        {base + "User ID=orvax;Password=wrong-pw-81;Port=" + std::to_string(server.port),
         "Access denied"},
        {base + "User ID=pw-as-user-77;Password=pw-as-user-77;Port=" + std::to_string(server.port),
         "Access denied"},
        {base + "User ID=orvax;Password=orvax-test;Port=" + std::to_string(closedPort()),
         "Can't connect"},
        {"Initial Catalog=x;Port=1", "Server non dichiarato o non raggiungibile"},
        {"Data Source=127.0.0.1;Port=1", "Nessun Nome Database dichiarato"},
    };
    for (const Case& c : cases) {
        // Each case rewrites BAD.CNS and reloads it, replacing the previous case's connection
        // string.
        ASSERT_TRUE(gateway.loadConnectionString(dir.write("BAD.CNS", c.entries)));
        const std::string failure = connectFailure(gateway);
        EXPECT_NE(failure.find(c.expected), std::string::npos) << c.entries << " -> " << failure;
        // The thrown text must never carry the password. This holds even when the password is
        // identical to the user name, which would otherwise hide it in an echoed user ID.
        EXPECT_EQ(failure.find("wrong-pw-81"), std::string::npos) << failure;
        EXPECT_EQ(failure.find("pw-as-user-77"), std::string::npos) << failure;
        EXPECT_FALSE(gateway.connected());
    }
    // The shown messages are checked too, not just the exception text.
    for (const std::string& shown : shownTexts()) {
        EXPECT_EQ(shown.find("wrong-pw-81"), std::string::npos);
    }
}

// In mode 0, resultCount reports affected rows: three inserted, then two updated, because only two
// rows had a NULL Serial.
TEST_F(GatewayTest, RunsStatementsAndQueriesInNumberedDataSets) {
    connect();
    db.exec("CREATE TABLE doc (Prg INT, Serial VARCHAR(10))");
    ASSERT_TRUE(
        gateway.run("INSERT INTO doc VALUES (1, NULL), (2, NULL), (3, 'x')", 0, true, -1, true));
    EXPECT_EQ(gateway.query(5)->resultCount(), 3);
    ASSERT_TRUE(gateway.run("UPDATE doc SET Serial=LPAD(Prg, 10, '0') WHERE Serial is NULL", 0,
                            true, -1, false));
    // Running on index -1 leaves currentIndex at -1 and makes the utility set current, so
    // query(-1) is the set just used.
    EXPECT_EQ(gateway.currentIndex(), -1);
    EXPECT_EQ(gateway.currentDataSet(), gateway.utilityDataSet());
    EXPECT_EQ(gateway.query(-1)->resultCount(), 2);

    ASSERT_TRUE(gateway.run("SELECT * FROM doc ORDER BY Prg", 1, true, 3, true));
    EXPECT_EQ(gateway.currentIndex(), 3);
    EXPECT_EQ(gateway.currentDataSet(), gateway.query(3)->component());
    EXPECT_EQ(gateway.query(3)->resultCount(), 3);
    // LPAD(1, 10, '0') gives "0000000001", and the row that already held 'x' is untouched.
    EXPECT_EQ(walk(gateway.currentDataSet(), "Serial"), (Texts{"0000000001", "0000000002", "x"}));
    EXPECT_FALSE(gateway.inTransaction());  // committed

    // Any mode other than 1 executes.
    ASSERT_TRUE(gateway.run("DELETE FROM doc WHERE Prg=3", 7, true, 2, true));
    // The stored mode becomes 0 for the mode-7 call, and the DELETE reports one affected row.
    EXPECT_EQ(gateway.query(2)->mode(), 0);
    EXPECT_EQ(gateway.query(2)->resultCount(), 1);
    EXPECT_TRUE(box.shown.empty());
}

TEST_F(GatewayTest, IndexesOutsideTheDataSetsAreRefusedWithAMessage) {
    connect();
    // The indexes 6, 7 and -2 lie outside the valid range (0 to 5 or -1). Each run shows exactly
    // one error box with the caption "Errore!" and the error icon, and leaves the current index
    // unchanged.
    for (int index : {6, 7, -2}) {
        box.shown.clear();
        EXPECT_FALSE(gateway.run("SELECT 1", 1, true, index, true));
        ASSERT_EQ(box.shown.size(), 1u);
        EXPECT_EQ(lastShown(), kOutOfRange);
        EXPECT_EQ(box.shown[0].caption, u"Errore!");
        EXPECT_EQ(box.shown[0].flags, ModalMessageBox::kIconError);
        EXPECT_EQ(gateway.currentIndex(), -1);
    }
    EXPECT_FALSE(gateway.execute(6));
    EXPECT_FALSE(gateway.prepare("SELECT 1", 1, true, 6, true));

    // Unlike run, dataSource has no -1 alias for the utility set, so both 6 and -1 throw.
    for (int index : {6, -1}) {
        try {
            gateway.dataSource(index);
            ADD_FAILURE() << "no error for data source " << index;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Data set fuori dall'intervallo");
        }
    }
    // Asking twice for index 3 returns the same source, which is bound to that set's component.
    MySqlDataSource* source = gateway.dataSource(3);
    EXPECT_EQ(gateway.dataSource(3), source);
    EXPECT_EQ(source->dataSet(), gateway.query(3)->component());
}

TEST_F(GatewayTest, FailuresShowTheServersMessageWhenAskedAndCountMinusOne) {
    connect();
    // A failed open sets the set's count to -1 and, with the show flag true, shows the server's
    // own error text.
    EXPECT_FALSE(gateway.run("SELECT * FROM missing_table", 1, true, 2, true));
    EXPECT_EQ(gateway.query(2)->resultCount(), -1);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_NE(lastShown().find("missing_table' doesn't exist"), std::string::npos);

    // With the show flag false the failure still returns false and sets -1, but adds no message.
    EXPECT_FALSE(gateway.run("SELEC 1", 0, false, 2, false));
    EXPECT_EQ(box.shown.size(), 1u);  // not shown
    EXPECT_EQ(gateway.query(2)->resultCount(), -1);
}

TEST_F(GatewayTest, AFailedTransactionalStatementLeavesItsTransactionForTheNextToRollBack) {
    connect();
    db.exec("CREATE TABLE t (id INT PRIMARY KEY) ENGINE=InnoDB");
    ASSERT_TRUE(gateway.run("INSERT INTO t VALUES (1)", 0, true, -1, true));

    // The duplicate key makes the statement fail inside its own transaction, and that transaction
    // is left open.
    EXPECT_FALSE(gateway.run("INSERT INTO t VALUES (1)", 0, true, -1, true));
    EXPECT_NE(lastShown().find("Duplicate entry"), std::string::npos);
    EXPECT_TRUE(gateway.inTransaction());
    // Work done now belongs to the transaction left open...
    ASSERT_TRUE(gateway.run("INSERT INTO t VALUES (2)", 0, true, -1, false));
    EXPECT_TRUE(gateway.inTransaction());
    // ...which the next transactional statement rolls back first.
    ASSERT_TRUE(gateway.run("INSERT INTO t VALUES (3)", 0, true, -1, true));
    EXPECT_FALSE(gateway.inTransaction());
    // Row 2 was written inside the left-open transaction, so the rollback before inserting 3
    // removed it, leaving "1,3".
    EXPECT_EQ(db.scalar("SELECT GROUP_CONCAT(id ORDER BY id) FROM t"), "1,3");

    // With explicit start, commit and rollback, the non-transactional runs in between join that
    // transaction. As a result 4 is kept and 5 is discarded.
    ASSERT_TRUE(gateway.startTransaction());
    ASSERT_TRUE(gateway.run("INSERT INTO t VALUES (4)", 0, true, -1, false));
    ASSERT_TRUE(gateway.commit());
    ASSERT_TRUE(gateway.startTransaction());
    ASSERT_TRUE(gateway.run("INSERT INTO t VALUES (5)", 0, true, -1, false));
    ASSERT_TRUE(gateway.rollback());
    EXPECT_EQ(db.scalar("SELECT GROUP_CONCAT(id ORDER BY id) FROM t"), "1,3,4");
}

TEST_F(GatewayTest, TablePlaceholderIsReplacedOnlyInNumberedDataSets) {
    connect();
    db.exec("CREATE TABLE t2 (v INT)");
    db.exec("INSERT INTO t2 VALUES (4)");
    gateway.query(2)->setTableName("t2");
    ASSERT_TRUE(
        gateway.run("SELECT v FROM %TABLE WHERE v IN (SELECT v FROM %TABLE)", 1, true, 2, true));
    EXPECT_EQ(gateway.query(2)->resultCount(), 1);
    // The utility set does not substitute the placeholder, so the literal %TABLE reaches the
    // server and fails as a syntax error.
    gateway.query(5)->setTableName("t2");
    EXPECT_FALSE(gateway.run("SELECT v FROM %TABLE", 1, true, -1, true));
    EXPECT_NE(lastShown().find("SQL syntax"), std::string::npos);
}

TEST_F(GatewayTest, TableHelpersAnswerOnTheServersTables) {
    connect();
    db.exec("CREATE TABLE docxa (v INT)");
    db.exec("CREATE TABLE empty_one (v INT)");
    db.exec("INSERT INTO docxa VALUES (1), (2), (3)");

    // The lookup matches names like a LIKE pattern: case is ignored, "_" matches any single
    // character and "%" matches any run of characters.
    EXPECT_TRUE(gateway.tableExists("docxa"));
    EXPECT_TRUE(gateway.tableExists("DOCXA"));  // names are not case-sensitive
    EXPECT_TRUE(gateway.tableExists("doc_a"));  // "_" matches any character
    EXPECT_TRUE(gateway.tableExists("doc%"));
    EXPECT_FALSE(gateway.tableExists("docya"));
    // The quote is escaped, so the lookup runs and simply finds nothing, with no SQL error.
    EXPECT_FALSE(gateway.tableExists("x'y"));  // quotes are escaped
    EXPECT_TRUE(gateway.tableExistsW(u"docxa"));
    // Each lookup and count closes the utility set afterwards.
    EXPECT_FALSE(gateway.utilityDataSet()->active());

    EXPECT_EQ(gateway.count("docxa"), 3);
    EXPECT_FALSE(gateway.utilityDataSet()->active());
    EXPECT_EQ(gateway.count("empty_one"), 0);
    EXPECT_TRUE(box.shown.empty());
    // A missing table gives -1 and shows the server's message.
    EXPECT_EQ(gateway.count("nothere"), -1);
    EXPECT_NE(lastShown().find("doesn't exist"), std::string::npos);

    // countIfExists reports only whether rows exist: 1 for a table with three rows, 0 for an empty
    // table and -1 for a missing one.
    EXPECT_EQ(gateway.countIfExists("docxa"), 1);
    EXPECT_EQ(gateway.countIfExists("empty_one"), 0);
    EXPECT_EQ(gateway.countIfExists("nothere"), -1);

    ASSERT_TRUE(gateway.openTable("docxa", 2));
    EXPECT_EQ(gateway.query(2)->resultCount(), 3);

    EXPECT_TRUE(gateway.dropTable("docxa"));
    EXPECT_FALSE(gateway.tableExists("docxa"));
    // A second drop still succeeds because the statement uses IF EXISTS.
    EXPECT_TRUE(gateway.dropTable("docxa"));  // IF EXISTS

    // Unconnected, nothing exists: a failed look-up is no answer.
    gateway.connect(false);
    EXPECT_FALSE(gateway.tableExists("empty_one"));
}

TEST_F(GatewayTest, NamesThatAreNotIdentifiersAreRefusedAndNothingRuns) {
    connect();
    db.exec("CREATE TABLE victim (v INT)");
    const char* bad[] = {"victim; DROP TABLE victim", "victim`", "a b", "a.b", "a-b", "a'b", ""};
    // Every bad name, including the empty one, is refused before anything reaches the server. Each
    // of the four helpers shows one message, so four in total.
    for (const char* name : bad) {
        box.shown.clear();
        EXPECT_FALSE(gateway.dropTable(name)) << name;
        EXPECT_FALSE(gateway.openTable(name, 1)) << name;
        EXPECT_EQ(gateway.count(name), -1) << name;
        EXPECT_FALSE(gateway.createTableFromLayout(name, dir.file("none.TBL"))) << name;
        ASSERT_EQ(box.shown.size(), 4u) << name;
        // rfind with position 0 checks that the last message starts with the refusal text followed
        // by the quoted name.
        EXPECT_EQ(lastShown().rfind(
                      "Nome non ammesso in un'istruzione SQL: \"" + std::string(name) + "\"", 0),
                  0u);
    }
    // The table survives the name that carries an embedded DROP.
    EXPECT_TRUE(gateway.tableExists("victim"));
}

// Accepted names use ASCII letters, digits, "_" and "$", are not made only of digits and have at
// most 64 characters. So "1abc" passes but "123" fails.
TEST(KroDBUtils, IdentifierCheckAcceptsOnlyPlainNames) {
    const char* valid[] = {"Orvax",     "EFFETTI01_CA_240305_GUI_DOC", "a$b", "_x", "1abc",
                           "QuorvelNet"};
    for (const char* name : valid) {
        EXPECT_TRUE(KroDBUtils::isValidIdentifier(name)) << name;
    }
    const char* invalid[] = {"",    "123", "a b", "a-b",     "a.b",
                             "a'b", "a;b", "a`b", "caf\xE9", "a\nb"};
    for (const char* name : invalid) {
        EXPECT_FALSE(KroDBUtils::isValidIdentifier(name)) << name;
    }
    EXPECT_TRUE(KroDBUtils::isValidIdentifier(std::string(64, 'x')));
    EXPECT_FALSE(KroDBUtils::isValidIdentifier(std::string(65, 'x')));
}

TEST_F(GatewayTest, EscapedLiteralsAndAccentedTextsReachTheServerUnchanged) {
    db.exec("CREATE TABLE t (id INT PRIMARY KEY, s VARCHAR(60) CHARACTER SET utf8mb4)");
    RecordingMessageBox unused;
    KroMy_DBUtils unconnected(unused, 0, 0);
    // escapeLiteral needs no connection. It puts a backslash before each quote and each backslash,
    // so l'a\b becomes l\'a\\b.
    EXPECT_EQ(unconnected.escapeLiteral("l'a\\b"), "l\\'a\\\\b");

    connect();
    const std::string tricky = "l'anno \\ 'scorso' -- ; città";
    // The escaped text holds quotes, a backslash, a comment marker and a semicolon, and it must
    // come back byte for byte.
    ASSERT_TRUE(gateway.run("INSERT INTO t VALUES (1, '" + gateway.escapeLiteral(tricky) + "')", 0,
                            true, -1, true));
    const std::u16string wide = u"INSERT INTO t VALUES (2, 'Società più Àncora €')";
    // runW takes the statement as UTF-16 text.
    ASSERT_TRUE(gateway.runW(wide, 0, true, -1, true));
    ASSERT_TRUE(gateway.run("SELECT s FROM t ORDER BY id", 1, true, 0, true));
    const std::string accented = "Società più Àncora €";
    EXPECT_EQ(walk(gateway.currentDataSet(), "s"), (Texts{tricky, accented}));
    // Stored as the characters they are: UTF-8 in a utf8mb4 column.
    EXPECT_EQ(db.scalar("SELECT s = CONVERT(UNHEX('" + hex(text::toUtf8(text::toWide(accented))) +
                        "') USING utf8mb4) FROM t WHERE id=2"),
              "1");
}

TEST_F(GatewayTest, LinkedDetailFollowsItsMaster) {
    connect();
    db.exec("CREATE TABLE dist (Lotto_Pres INT)");
    db.exec("CREATE TABLE doc (Lotto_Pres INT, Prg1 INT, Prg2 INT, Serial VARCHAR(10))");
    db.exec("INSERT INTO dist VALUES (8), (7)");
    db.exec(
        "INSERT INTO doc VALUES (7, 1, 1, 'a'), (7, 2, 1, 'b'), (8, 1, 1, 'c'), (8, 0, 1, 'z')");
    ASSERT_TRUE(gateway.run("SELECT * FROM dist ORDER BY Lotto_Pres", 1, true, 0, true));
    // In linkDetail, the first argument is the detail set and the second the master. The
    // :Lotto_Pres parameter is bound from the master's current row, and the detail reopens
    // whenever the master moves.
    ASSERT_TRUE(gateway.linkDetail(
        1, 0, "SELECT * FROM doc WHERE  Lotto_Pres=:Lotto_Pres AND Prg1 > 0 ORDER BY Prg2, Prg1"));
    EXPECT_TRUE(gateway.dataSource(0)->enabled());
    MySqlDataSet* master = gateway.query(0)->component();
    MySqlDataSet* detail = gateway.query(1)->component();
    // The master is ordered by batch, so it starts on batch 7. That batch has rows a and b with
    // Prg1 > 0, in Prg2, Prg1 order.
    EXPECT_EQ(gateway.query(1)->resultCount(), 2);
    EXPECT_EQ(walk(detail, "Serial"), (Texts{"a", "b"}));
    master->next();
    // On batch 8 only c remains, because z has Prg1 0.
    EXPECT_EQ(walk(detail, "Serial"), (Texts{"c"}));
    master->first();
    EXPECT_EQ(walk(detail, "Serial"), (Texts{"a", "b"}));

    // An out-of-range detail index or master index -1 is refused without any message.
    EXPECT_FALSE(gateway.linkDetail(6, 0, "SELECT 1"));
    EXPECT_FALSE(gateway.linkDetail(1, -1, "SELECT 1"));
    EXPECT_TRUE(box.shown.empty());

    // A failing detail query shows two messages: first the server's text, then the detail-failure
    // message.
    EXPECT_FALSE(gateway.linkDetail(2, 0, "SELECT * FROM nothere WHERE x=:Lotto_Pres"));
    EXPECT_EQ(shownTexts().back(), "Errore in esecuzione della query di dettaglio");
    EXPECT_NE(shownTexts().front().find("doesn't exist"), std::string::npos);

    // A master that no longer opens leaves the detail without a row to follow.
    box.shown.clear();
    // prepare stores the statement without running it, so the missing table only surfaces when
    // linkDetail opens the master. That failure shows a single message.
    ASSERT_TRUE(gateway.prepare("SELECT * FROM gone ORDER BY Lotto_Pres", 1, true, 0, true));
    EXPECT_FALSE(gateway.linkDetail(
        1, 0, "SELECT * FROM doc WHERE  Lotto_Pres=:Lotto_Pres AND Prg1 > 0 ORDER BY Prg2, Prg1"));
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_NE(lastShown().find("gone"), std::string::npos);
}

TEST_F(GatewayTest, ARecreatedDataSetIsFreshAndOfTheSameKind) {
    // Bit 1 of 0b010 makes index 1 a table, so its recreation must also be a table.
    KroMy_DBUtils mixed(box, 2, 0b010);
    ASSERT_TRUE(mixed.loadConnectionString(dir.write("V.CNS", db.connectionString())));
    mixed.connect(true);
    ASSERT_TRUE(mixed.run("SELECT 1 AS one", 1, true, 1, true));
    MySqlDataSet* before = mixed.queryObject(1);
    // The replacement object is inactive, has a count of -1, keeps a command timeout of 300, is a
    // different object and is immediately usable by run.
    ASSERT_TRUE(mixed.recreateDataSet(1));
    EXPECT_NE(mixed.query(1)->asTable(), nullptr);
    EXPECT_FALSE(mixed.queryObject(1)->active());
    EXPECT_EQ(mixed.query(1)->resultCount(), -1);
    EXPECT_EQ(mixed.queryObject(1)->commandTimeout(), 300);
    EXPECT_NE(mixed.queryObject(1), before);
    ASSERT_TRUE(mixed.run("SELECT 2 AS two", 1, true, 1, true));
    EXPECT_EQ(mixed.currentDataSet()->fieldByName("two").asInteger(), 2);
    // Index 3 is past the three sets (0 to 2), so recreation fails.
    EXPECT_FALSE(mixed.recreateDataSet(3));

    MySqlQuery own;
    // The gateway then uses the caller's own query object at index 0, and results appear directly
    // in it.
    mixed.replaceQueryObject(0, &own);
    EXPECT_EQ(mixed.queryObject(0), &own);
    ASSERT_TRUE(mixed.run("SELECT 3 AS three", 1, true, 0, true));
    EXPECT_EQ(own.fieldByName("three").asInteger(), 3);
    // With no sets left, no utility or current set exists. run on -1 is out of range, and the
    // table helpers answer false and -1.
    mixed.freeDataSets();
    EXPECT_EQ(mixed.dataSetCount(), 0);
    EXPECT_EQ(mixed.utilityDataSet(), nullptr);
    EXPECT_EQ(mixed.currentDataSet(), nullptr);
    EXPECT_FALSE(mixed.run("SELECT 1", 1, true, -1, true));
    EXPECT_EQ(lastShown(), kOutOfRange);
    EXPECT_FALSE(mixed.tableExists("x"));
    EXPECT_EQ(mixed.count("x"), -1);
    EXPECT_FALSE(mixed.recreateDataSet(-1));
    // A negative count still creates the utility set, which makes dataSetCount 1 and lets -1 run
    // again.
    mixed.createDataSets(-3);  // still the utility data set
    EXPECT_EQ(mixed.dataSetCount(), 1);
    EXPECT_TRUE(mixed.run("SELECT 1", 1, true, -1, true));
}

TEST_F(GatewayTest, AStatementPastTheCommandTimeOutFailsWithTheServersMessage) {
    connect("Command Timeout=1\r\n");
    // The Command Timeout entry of the connection string sets each data set's command timeout.
    EXPECT_EQ(gateway.queryObject(2)->commandTimeout(), 1);
    // SLEEP(3) exceeds the 1-second limit. The shown text gives advice first and the server's
    // reason in parentheses, and the same set works again afterwards.
    EXPECT_FALSE(gateway.run("SELECT SLEEP(3) AS s", 1, true, 2, true));
    // What to do first, then the server's own words.
    EXPECT_TRUE(lastShown().starts_with(
        "L'operazione ha superato il tempo concesso a un'istruzione (Command Timeout della "
        "stringa di connessione): non \xE8 stata eseguita.\r\nAumentare Command Timeout"))
        << lastShown();
    EXPECT_NE(lastShown().find("(Query execution was interrupted (max_statement_time exceeded))"),
              std::string::npos)
        << lastShown();
    EXPECT_TRUE(gateway.run("SELECT 1", 1, true, 2, true));
}

// A connection the server ended (an administrator's KILL, an idle one
// closed, a restart): the statement runs again on a new one, and the
// monitor is told.
TEST_F(GatewayTest, AStatementWhoseConnectionWentRunsAgainOnANewOne) {
    connect();
    // Reads the server's id for the gateway's connection, then ends that connection from the
    // test's own database session.
    ASSERT_TRUE(gateway.run("SELECT CONNECTION_ID() AS Id", 1, true, 0, true));
    const std::string first = gateway.currentDataSet()->fieldByName("Id").asString();
    db.exec("KILL " + first);

    // The statement is run again on a new connection, which has a different id. Nothing is shown,
    // the monitor gets one reconnection notice and the lost flag stays clear.
    EXPECT_TRUE(gateway.run("SELECT CONNECTION_ID() AS Id", 1, true, 1, true));
    EXPECT_NE(gateway.currentDataSet()->fieldByName("Id").asString(), first);
    EXPECT_TRUE(box.shown.empty()) << lastShown();
    EXPECT_EQ(notices, Texts{reconnectedNotice(testServer().port)});
    EXPECT_FALSE(gateway.connectionLost());
}

// No server answers any more: the failure is shown once, the gateway says
// it is not connected, and connecting again brings it back.
TEST_F(GatewayTest, AServerThatWentIsShownAndTheGatewayCarriesOn) {
    connect();
    connectThroughRelay();
    loseTheServer();

    // The first failure shows one message starting with the closed-by-server text, sends no
    // monitor notice and sets connectionLost.
    EXPECT_FALSE(gateway.run("SELECT 1", 1, true, 1, false));
    const std::string lost = lastShown();
    EXPECT_EQ(lost.rfind("La connessione al database \xE8 stata chiusa dal server", 0), 0u) << lost;
    EXPECT_EQ(box.shown.size(), 1u);
    EXPECT_TRUE(notices.empty());
    EXPECT_TRUE(gateway.connectionLost());
    // Once the connection is marked lost, the next run reports that the connection is not active.
    EXPECT_FALSE(gateway.run("SELECT 1", 1, true, 1, true));
    EXPECT_EQ(lastShown(), "Connessione al database non attiva");

    // When the relay accepts connections again, connect(true) clears the lost flag and statements
    // run.
    relay->refuseNewConnections(false);
    ASSERT_NO_THROW(gateway.connect(true));
    EXPECT_FALSE(gateway.connectionLost());
    EXPECT_TRUE(gateway.run("SELECT 1", 1, true, 1, true));
}

// A statement of a transaction begun before it is not run again on a new
// connection: the transaction's earlier work went with the old one.
TEST_F(GatewayTest, AStatementInsideAnOpenTransactionIsNotRunAgainOnANewConnection) {
    connect();
    db.exec("CREATE TABLE counted (n INT)");
    ASSERT_TRUE(gateway.startTransaction());
    ASSERT_TRUE(gateway.run("INSERT INTO counted VALUES (1)", 0, true, 1, false));
    ASSERT_TRUE(gateway.run("SELECT CONNECTION_ID() AS Id", 1, true, 0, false));
    db.exec("KILL " + gateway.currentDataSet()->fieldByName("Id").asString());

    // The failing statement shows one message and is not repeated. The count of 0 shows that the
    // earlier insert also went with the ended connection.
    EXPECT_FALSE(gateway.run("INSERT INTO counted VALUES (2)", 0, true, 1, false));
    EXPECT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM counted"), "0");
}

// Only a look-up that ran can say a table is absent.
TEST_F(GatewayTest, ALookUpThatFailsIsNotAnAbsentTable) {
    connect();
    db.exec("CREATE TABLE present_one (x INT)");
    // lookUpTable distinguishes present, absent and failed. Only the first two come from a query
    // that actually ran.
    EXPECT_EQ(gateway.lookUpTable("present_one"), KroDBUtils::Lookup::kPresent);
    EXPECT_EQ(gateway.lookUpTable("absent_one"), KroDBUtils::Lookup::kAbsent);
    EXPECT_TRUE(box.shown.empty());
    connectThroughRelay();
    loseTheServer();
    // After the server is lost, every lookup answers kFailed whatever the table. Only the first
    // failure shows a message.
    EXPECT_EQ(gateway.lookUpTable("present_one"), KroDBUtils::Lookup::kFailed);
    EXPECT_EQ(box.shown.size(), 1u);  // the failure is shown
    EXPECT_EQ(gateway.lookUpTable("absent_one"), KroDBUtils::Lookup::kFailed);
    EXPECT_FALSE(gateway.tableExists("present_one"));  // the old answer, failing safe
}
