// A gateway of the program's shape (five data sets and the utility one, all
// queries) on a fresh database of the test server, with the message box
// that records what the operator would see.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/Text.h"
#include "db/KroMy_DBUtils.h"
#include "db/KroQueryBase.h"
#include "platform/MySqlDataSet.h"
#include "support/FaultRelay.h"
#include "support/RecordingMessageBox.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

class GatewayTest : public testing::Test {
protected:
    // Loads a connection string naming the test database (plus the extra
    // entries given) and connects.
    void connect(const std::string& extraEntries = "") {
        ASSERT_TRUE(gateway.loadConnectionString(
            dir.write("VAULT.CNS", db.connectionString() + extraEntries)));
        ASSERT_NO_THROW(gateway.connect(true));
        ASSERT_TRUE(gateway.connected());
    }

    // Connects again through a relay to the test server, so that the test
    // can take the server away (loseTheServer).
    void connectThroughRelay() {
        relay = std::make_unique<FaultRelay>(testServer().host, testServer().port);
        ASSERT_TRUE(relay->start());
        ASSERT_TRUE(gateway.loadConnectionString(
            dir.write("VAULT.CNS", db.connectionStringThrough(relay->port()))));
        ASSERT_NO_THROW(gateway.connect(true));
        ASSERT_TRUE(gateway.connected());
    }

    // The server goes as a crashed one does: the open connection is cut and
    // no new one is answered.
    void loseTheServer() {
        relay->refuseNewConnections(true);
        relay->cutAll();
    }

    // The texts of the boxes shown, in the suite's code page.
    std::vector<std::string> shownTexts() const {
        std::vector<std::string> texts;
        for (const ShownMessage& message : box.shown) {
            texts.push_back(text::toNarrow(message.text));
        }
        return texts;
    }

    std::string lastShown() const {
        return box.shown.empty() ? std::string() : text::toNarrow(box.shown.back().text);
    }

    // The values of the named field over the rows of a data set.
    static std::vector<std::string> walk(MySqlDataSet* dataSet, const char* field) {
        std::vector<std::string> values;
        for (dataSet->first(); !dataSet->eof(); dataSet->next()) {
            values.push_back(dataSet->fieldByName(field).asString());
        }
        return values;
    }

    GatewayTest() {
        gateway.setReconnectNotice([this](const std::string& line) { notices.push_back(line); });
    }

    // The line the gateway gives after making a lost connection again to
    // the one server of the connection string.
    std::string reconnectedNotice(int port) const {
        return "(W) La connessione al server " + testServer().host + ":" + std::to_string(port) +
               " si \xE8 interrotta: mi sono ricollegato e il lavoro prosegue";
    }

    TestDatabase db;
    TempDir dir;
    RecordingMessageBox box;
    std::unique_ptr<FaultRelay> relay;  // outlives the gateway's connection through it
    KroMy_DBUtils gateway{box, 5, 0};
    std::vector<std::string> notices;
};

using Texts = std::vector<std::string>;
