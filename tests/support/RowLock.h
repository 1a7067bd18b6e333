// Another workstation's transaction on a database of the test server: a
// connection of its own, through the client library directly, that takes
// row locks and keeps them until it ends, so that the code under test meets
// a real conflict (a lock wait that times out, a deadlock) from the server.
//
//   RowLock other(db.name());
//   other.hold("SELECT * FROM OrvaxTurn FOR UPDATE");   // locked from now
//   ... the unit under test waits for the row and gives up (1205) ...
//   other.release();                                    // the rows are free
#pragma once

#include <gtest/gtest.h>
#include <mysql.h>

#include <string>

#include "support/TestDatabase.h"

class RowLock {
public:
    explicit RowLock(const std::string& database) : mysql_(mysql_init(nullptr)) {
        const TestServer& server = testServer();
        const unsigned int protocol = MYSQL_PROTOCOL_TCP;
        mysql_options(mysql_, MYSQL_OPT_PROTOCOL, &protocol);
        if (mysql_real_connect(mysql_, server.host.c_str(), server.user.c_str(),
                               server.password.c_str(), database.c_str(),
                               static_cast<unsigned int>(server.port), nullptr, 0) == nullptr) {
            ADD_FAILURE() << "cannot reach the test server: " << mysql_error(mysql_);
        }
    }
    // Closing the connection ends its transaction: nothing stays locked.
    ~RowLock() { mysql_close(mysql_); }
    RowLock(const RowLock&) = delete;
    RowLock& operator=(const RowLock&) = delete;

    // Starts a transaction and runs the locking statement in it.
    void hold(const std::string& lockingStatement) {
        EXPECT_EQ(run("START TRANSACTION"), 0u);
        EXPECT_EQ(run(lockingStatement), 0u) << lockingStatement;
    }
    // Ends the transaction, undoing what it changed.
    void release() { EXPECT_EQ(run("ROLLBACK"), 0u); }

    // Runs one statement: the server's error number, 0 when it succeeded.
    unsigned int run(const std::string& sql) {
        if (mysql_real_query(mysql_, sql.data(), sql.size()) != 0) {
            return mysql_errno(mysql_);
        }
        if (MYSQL_RES* result = mysql_store_result(mysql_)) {
            mysql_free_result(result);
        }
        return 0;
    }

private:
    MYSQL* mysql_;
};
