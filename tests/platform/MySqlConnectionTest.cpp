/*
 * Tests MySqlConnection against the test server. It covers opening with the account from
 * useTestServer, switching databases, closing, the texts left in lastError, the connection
 * timeout, transaction state, recovery after the server kills the link, and escaping. Each test
 * creates its own TestDatabase, whose separate connection sets up the tables and reads back what
 * the tested connection wrote.
 */
#include "platform/MySqlConnection.h"

#include <gtest/gtest.h>

#include "platform/MySqlQuery.h"
#include "support/SilentPort.h"
#include "support/TestConnection.h"
#include "support/TestDatabase.h"

TEST(MySqlConnection, OpensWithTheAccountAndSwitchesDatabase) {
    TestDatabase db;
    TestDatabase other;
    // The marker table exists only in the other database, so the unqualified select succeeds only
    // after the switch.
    other.exec("CREATE TABLE marker (x INT)");
    MySqlConnection connection;
    useTestServer(connection, db.name());
    ASSERT_TRUE(connection.open()) << connection.lastError();
    EXPECT_TRUE(connection.connected());
    EXPECT_FALSE(connection.inTransaction());

    ASSERT_TRUE(connection.setDatabase(other.name()));
    EXPECT_TRUE(connection.run("SELECT * FROM marker"));
    // A failed switch must name the missing database in the error text.
    EXPECT_FALSE(connection.setDatabase("orvax_no_such_database"));
    EXPECT_NE(connection.lastError().find("orvax_no_such_database"), std::string::npos);

    connection.close();
    EXPECT_FALSE(connection.connected());
    // Once closed, run fails with this fixed text instead of a server message.
    EXPECT_FALSE(connection.run("SELECT 1"));
    EXPECT_EQ(connection.lastError(), "Connessione al database non attiva");
}

TEST(MySqlConnection, RefusalsCarryTheServersMessageAndNeverThePassword) {
    TestDatabase db;
    MySqlConnection connection;

    useTestServer(connection, db.name());
    // With a wrong password the server refuses the login. The error text must keep the server's
    // "Access denied" but not the password itself.
    connection.setPassword("sbagliata-42");
    EXPECT_FALSE(connection.open());
    EXPECT_FALSE(connection.connected());
    EXPECT_NE(connection.lastError().find("Access denied"), std::string::npos);
    EXPECT_EQ(connection.lastError().find("sbagliata-42"), std::string::npos);

    // A server that quotes the password (here as the user name) still
    // does not show it.
    connection.setUsername("segreto99");
    connection.setPassword("segreto99");
    EXPECT_FALSE(connection.open());
    EXPECT_NE(connection.lastError().find("Access denied"), std::string::npos);
    EXPECT_EQ(connection.lastError().find("segreto99"), std::string::npos);

    // useTestServer restores a valid account, so the only fault left is the closed port. That must
    // fail with the client's connect error.
    useTestServer(connection, db.name());
    connection.setPort(closedPort());
    EXPECT_FALSE(connection.open());
    EXPECT_NE(connection.lastError().find("Can't connect"), std::string::npos)
        << connection.lastError();
}

TEST(MySqlConnection, AServerThatNeverAnswersFailsAfterTheConnectionTimeOut) {
    SilentPort silent;
    MySqlConnection connection;
    connection.setServer("127.0.0.1");
    connection.setPort(silent.port());
    connection.setUsername("orvax");
    // A one-second connection timeout makes open fail instead of waiting forever on a port that
    // never answers. Only the presence of an error text is checked.
    connection.setConnectionTimeout(1);
    EXPECT_FALSE(connection.open());
    EXPECT_FALSE(connection.lastError().empty());
}

TEST(MySqlConnection, TransactionsStartCommitAndRollBack) {
    TestDatabase db;
    db.exec("CREATE TABLE t (id INT PRIMARY KEY) ENGINE=InnoDB");
    MySqlConnection connection;
    useTestServer(connection, db.name());
    ASSERT_TRUE(connection.open());

    ASSERT_TRUE(connection.startTransaction());
    EXPECT_TRUE(connection.inTransaction());
    EXPECT_TRUE(connection.run("INSERT INTO t VALUES (1)"));
    ASSERT_TRUE(connection.rollback());
    EXPECT_FALSE(connection.inTransaction());
    // The count is read through db's own connection, so it shows what was actually kept after the
    // rollback.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM t"), "0");

    ASSERT_TRUE(connection.startTransaction());
    EXPECT_TRUE(connection.run("INSERT INTO t VALUES (2)"));
    // A failing statement leaves the transaction open.
    EXPECT_FALSE(connection.run("INSERT INTO t VALUES (2)"));
    EXPECT_NE(connection.lastError().find("Duplicate entry"), std::string::npos);
    EXPECT_TRUE(connection.inTransaction());
    // The commit keeps the first insert even though a duplicate failed after it, leaving one row.
    ASSERT_TRUE(connection.commit());
    EXPECT_FALSE(connection.inTransaction());
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM t"), "1");
}

TEST(MySqlConnection, AConnectionTheServerDropsIsClosedWithTheServersMessage) {
    TestDatabase db;
    MySqlConnection connection;
    useTestServer(connection, db.name());
    ASSERT_TRUE(connection.open());
    // The connection reads its own id, and the other connection then kills that id so the server
    // drops the link.
    MySqlQuery id(&connection);
    id.setSql("SELECT CONNECTION_ID() AS Id");
    ASSERT_TRUE(id.open());
    db.exec("KILL " + id.fieldByName("Id").asString());

    EXPECT_FALSE(connection.run("SELECT 1"));
    EXPECT_FALSE(connection.lastError().empty());
    // The error must come from the lost link, not the fixed "not active" text. The connection then
    // counts itself closed and outside any transaction.
    EXPECT_NE(connection.lastError(), "Connessione al database non attiva");
    EXPECT_FALSE(connection.connected());
    EXPECT_FALSE(connection.inTransaction());

    // Opening again connects afresh.
    ASSERT_TRUE(connection.open());
    EXPECT_TRUE(connection.run("SELECT 1"));
}

TEST(MySqlConnection, EscapedValuesReadBackUnchanged) {
    TestDatabase db;
    db.exec("CREATE TABLE t (v VARCHAR(40))");
    MySqlConnection connection;
    useTestServer(connection, db.name());
    ASSERT_TRUE(connection.open());
    // The explicit length keeps the embedded NUL and the bytes after it, which a const char*
    // constructor would stop at. The value then travels through escape, the INSERT and the
    // read-back unchanged.
    const std::string tricky = std::string("O'Brien \\ \"x\" \0 fine; --", 25);
    ASSERT_TRUE(connection.run("INSERT INTO t VALUES ('" + connection.escape(tricky) + "')"));
    const auto rows = db.rows("SELECT v FROM t");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], tricky);

    // Before connecting, the server's default rules apply.
    MySqlConnection closed;
    // Without a server, the quote and the backslash are each escaped with a backslash.
    EXPECT_EQ(closed.escape("a'b\\c"), "a\\'b\\\\c");
}
