/*
 * Connects the fixtures to the test server through the client library and gives each TestDatabase
 * a database of its own. testServer reads the address file named by ORVAX_TEST_SERVER once per
 * program. A TestDatabase connects, drops and creates its database and makes it current; exec,
 * rows and scalar then run statements on that connection and report failures through gtest. The
 * destructor drops the database over the same connection, and the connection-string methods
 * compose text naming that database.
 */
#include "support/TestDatabase.h"

#include <mysql.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

namespace {

TestServer readServerFile() {
    const char* path = std::getenv("ORVAX_TEST_SERVER");
    if (path == nullptr) {
        throw std::runtime_error(
            "ORVAX_TEST_SERVER is not set: run the database tests through ctest, which starts "
            "the test server");
    }
    return readTestServer(path);
}

// Test programs run side by side on one server: a random part chosen once
// per program keeps their databases apart.
std::string uniqueName() {
    // Initialized at the first call only; counter numbers each database after that, so the first
    // is orvax_t<program>_1 and the next ends in _2.
    static const unsigned int program = std::random_device{}() % 100000000;
    static int counter = 0;
    return "orvax_t" + std::to_string(program) + "_" + std::to_string(++counter);
}

}  // namespace

TestServer readTestServer(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error("the test server is not running (no " + path + ")");
    }
    TestServer server;
    std::string line;
    while (std::getline(in, line)) {
        // The line is split at the first '=', so a value containing '=' stays whole. A line
        // without one gets an empty value, and unknown keys are skipped.
        const size_t equals = line.find('=');
        const std::string key = line.substr(0, equals);
        const std::string value = equals == std::string::npos ? "" : line.substr(equals + 1);
        if (key == "host") {
            server.host = value;
        } else if (key == "port") {
            // atoi gives 0 for text that is not a number.
            server.port = std::atoi(value.c_str());
        } else if (key == "user") {
            server.user = value;
        } else if (key == "password") {
            server.password = value;
        } else if (key == "ca") {
            server.ca = value;
        } else if (key == "wrong_ca") {
            server.wrongCa = value;
        } else if (key == "client_cert") {
            server.clientCert = value;
        } else if (key == "client_key") {
            server.clientKey = value;
        }
    }
    return server;
}

const TestServer& testServer() {
    // Read once, at the first call. When reading throws, the static stays uninitialized and the
    // next call reads the file again.
    static const TestServer server = readServerFile();
    return server;
}

TestDatabase::TestDatabase() : name_(uniqueName()) {
    create();
}

TestDatabase::TestDatabase(const std::string& name) : name_(name) {
    create();
}

void TestDatabase::create() {
    connect();
    // Dropping first empties a database that an earlier run left under this name.
    exec("DROP DATABASE IF EXISTS `" + name_ + "`");
    exec("CREATE DATABASE `" + name_ + "`");
    // Makes unqualified table names in exec and rows refer to this database.
    exec("USE `" + name_ + "`");
}

void TestDatabase::reconnect() {
    if (mysql_ != nullptr) {
        mysql_close(mysql_);
        mysql_ = nullptr;
    }
    connect();
    exec("USE `" + name_ + "`");
}

void TestDatabase::connect() {
    const TestServer& server = testServer();
    mysql_ = mysql_init(nullptr);
    mysql_options(mysql_, MYSQL_SET_CHARSET_NAME, "latin1");
    const unsigned int protocol = MYSQL_PROTOCOL_TCP;
    mysql_options(mysql_, MYSQL_OPT_PROTOCOL, &protocol);
    if (!server.ca.empty()) {
        mysql_options(mysql_, MYSQL_OPT_SSL_CA, server.ca.c_str());
    }
    if (mysql_real_connect(mysql_, server.host.c_str(), server.user.c_str(),
                           server.password.c_str(), nullptr, static_cast<unsigned int>(server.port),
                           nullptr, 0) == nullptr) {
        // Copied before the close, since the message lives in the handle.
        const std::string error = mysql_error(mysql_);
        mysql_close(mysql_);
        mysql_ = nullptr;
        throw std::runtime_error("cannot reach the test server: " + error);
    }
}

TestDatabase::~TestDatabase() {
    // mysql_ is null after a connect that threw during reconnect, and then there is no connection
    // to drop the database with.
    if (mysql_ != nullptr) {
        const std::string drop = "DROP DATABASE IF EXISTS `" + name_ + "`";
        mysql_real_query(mysql_, drop.data(), drop.size());
        mysql_close(mysql_);
    }
}

void TestDatabase::exec(const std::string& sql) {
    if (mysql_real_query(mysql_, sql.data(), sql.size()) != 0) {
        ADD_FAILURE() << "fixture statement failed: " << sql << "\n" << mysql_error(mysql_);
        return;
    }
    // A result set must be read before the connection takes the next statement; this one is
    // discarded.
    if (MYSQL_RES* result = mysql_store_result(mysql_)) {
        mysql_free_result(result);
    }
}

std::vector<TestDatabase::Row> TestDatabase::rows(const std::string& sql) {
    std::vector<Row> rows;
    if (mysql_real_query(mysql_, sql.data(), sql.size()) != 0) {
        ADD_FAILURE() << "fixture query failed: " << sql << "\n" << mysql_error(mysql_);
        return rows;
    }
    MYSQL_RES* result = mysql_store_result(mysql_);
    // Statements without a result set give no rows.
    if (result == nullptr) {
        return rows;
    }
    const unsigned int columns = mysql_num_fields(result);
    while (MYSQL_ROW row = mysql_fetch_row(result)) {
        const unsigned long* lengths = mysql_fetch_lengths(result);
        Row values(columns);
        for (unsigned int i = 0; i < columns; ++i) {
            // A SQL NULL stays an empty optional, and the lengths keep values that contain zero
            // bytes whole.
            if (row[i] != nullptr) {
                values[i].emplace(row[i], lengths[i]);
            }
        }
        rows.push_back(std::move(values));
    }
    mysql_free_result(result);
    return rows;
}

std::string TestDatabase::scalar(const std::string& sql) {
    const std::vector<Row> found = rows(sql);
    if (found.empty() || found.front().empty()) {
        return "";
    }
    return found.front().front().value_or("NULL");
}

std::string TestDatabase::connectionString() const {
    const TestServer& server = testServer();
    // The file's lines are read in pieces of 102 characters: one entry a line.
    return "Provider=MySQL\r\nData Source=" + server.host + "\r\nInitial Catalog=" + name_ +
           "\r\nUser ID=" + server.user + "\r\nPassword=" + server.password +
           "\r\nPort=" + std::to_string(server.port) + "\r\n";
}

std::string TestDatabase::connectionStringThrough(int relayPort) const {
    const TestServer& server = testServer();
    // The same text as connectionString, except for the port and the added SslMode=DISABLED.
    return "Provider=MySQL\r\nData Source=" + server.host + "\r\nInitial Catalog=" + name_ +
           "\r\nUser ID=" + server.user + "\r\nPassword=" + server.password +
           "\r\nPort=" + std::to_string(relayPort) + "\r\nSslMode=DISABLED\r\n";
}
