#include "db/KroServerCheck.h"

#include <gtest/gtest.h>

#include "GatewayFixture.h"

namespace {

TEST(KroServerCheckTest, WindowFunctionsNeedMariaDb102OrMySql80) {
    const std::pair<const char*, bool> cases[] = {
        {"10.11.6-MariaDB-0+deb12u1", true},
        {"5.5.5-10.11.6-MariaDB", true},   // as older clients see it
        {"5.5.5-10.1.48-MariaDB", false},  // the prefix says nothing of the release
        {"10.2.0-MariaDB", true},
        {"11.4.2-MariaDB-log", true},
        {"10.1.48-MariaDB", false},
        {"5.5.68-MariaDB", false},
        {"8.0.36", true},
        {"8.4.0-commercial", true},
        {"8.0.34-26", true},  // Percona
        {"5.7.44-log", false},
        {"", false},
        {"server", false},
    };
    for (const auto& [version, fit] : cases) {
        const std::string problem = KroServerCheck::versionProblem(version);
        EXPECT_EQ(problem.empty(), fit) << version;
        if (!fit) {
            EXPECT_EQ(problem, std::string("Versione del server di database non adatta: ") +
                                   version +
                                   "\r\nServe MariaDB 10.2 o MySQL 8.0 (o una versione "
                                   "successiva): impossibile continuare");
        }
    }
}

TEST(KroServerCheckTest, TableNamesMustNotBeCaseSensitive) {
    EXPECT_EQ(KroServerCheck::caseProblem("1"), "");
    EXPECT_EQ(KroServerCheck::caseProblem("2"), "");
    EXPECT_EQ(KroServerCheck::caseProblem("0"),
              "Il server di database distingue maiuscole e minuscole nei nomi delle tabelle "
              "(lower_case_table_names=0).\r\nServe lower_case_table_names=1 nella "
              "configurazione del server: impossibile continuare");
}

TEST_F(GatewayTest, TheTestServerPassesTheServerCheck) {
    connect();
    KroServerCheck check(gateway);
    EXPECT_TRUE(check.run());
    EXPECT_EQ(check.problem(), "");
    EXPECT_TRUE(box.shown.empty());
}

// A look-up that fails (here: the connection ended by the server under it)
// has been shown by the gateway: the server is not taken as fit, and no
// problem of its own is made up.
TEST_F(GatewayTest, AFailedLookUpIsNoVerdict) {
    connectThroughRelay();
    loseTheServer();
    KroServerCheck check(gateway);
    EXPECT_FALSE(check.run());
    EXPECT_EQ(check.problem(), "");
    ASSERT_EQ(shownTexts().size(), 1u);
    EXPECT_EQ(shownTexts()[0].rfind("La connessione al database \xE8 stata chiusa dal server", 0),
              0u)
        << shownTexts()[0];
}

}  // namespace
