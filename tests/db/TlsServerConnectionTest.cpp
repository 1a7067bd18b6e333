// Encrypted connections, on the test server that accepts nothing else
// (require_secure_transport=ON, a CA, a certificate for 127.0.0.1 and
// localhost, a wrong CA and a client certificate, all made by openssl when
// it starts). The suites named TlsServer run there; the last suite here runs
// on the ordinary server, which offers no encryption at all.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "GatewayFixture.h"
#include "platform/MySqlConnection.h"

namespace {

struct TlsCase {
    std::string name;
    std::string entries;  // lines added to the connection string; $CA etc. replaced
    std::string host;     // empty: the server's own address
    bool connects;
    std::string message;  // the start of the refusal
};

void PrintTo(const TlsCase& c, std::ostream* out) {
    *out << c.name;
}

class TlsServerConnectionTest : public GatewayTest, public testing::WithParamInterface<TlsCase> {
protected:
    std::string filled(std::string entries) const {
        const TestServer& server = testServer();
        const std::pair<const char*, std::string> files[] = {{"$WRONG_CA", server.wrongCa},
                                                             {"$CA", server.ca},
                                                             {"$CERT", server.clientCert},
                                                             {"$KEY", server.clientKey},
                                                             {"$NONE", dir.file("absent.pem")}};
        for (const auto& [name, path] : files) {
            for (size_t at = entries.find(name); at != std::string::npos; at = entries.find(name)) {
                entries.replace(at, std::string(name).size(), path);
            }
        }
        return entries;
    }

    // The test database's connection string with another server name.
    std::string connectionString(const std::string& host) const {
        std::string cns = db.connectionString();
        if (!host.empty()) {
            const std::string from = "Data Source=" + testServer().host;
            cns.replace(cns.find(from), from.size(), "Data Source=" + host);
        }
        return cns;
    }
};

TEST_P(TlsServerConnectionTest, ConnectsOrRefusesAsTheModeSays) {
    const TlsCase& c = GetParam();
    ASSERT_TRUE(gateway.loadConnectionString(
        dir.write("VAULT.CNS", connectionString(c.host) + filled(c.entries))));
    std::string refusal;
    try {
        gateway.connect(true);
    } catch (const std::runtime_error& error) {
        refusal = error.what();
    }
    if (c.connects) {
        EXPECT_EQ(refusal, "");
        ASSERT_TRUE(gateway.connected());
        EXPECT_EQ(gateway.securityText().rfind("Connessione al database cifrata (TLSv1.", 0), 0u)
            << gateway.securityText();
        EXPECT_FALSE(gateway.connection().tlsCipher().empty());
    } else {
        EXPECT_FALSE(gateway.connected());
        EXPECT_EQ(refusal.rfind(filled(c.message), 0), 0u) << refusal;
        EXPECT_EQ(refusal.find(testServer().password), std::string::npos);
    }
    EXPECT_EQ(box.shown.size(), 0u);  // the caller shows the refusal
}

const TlsCase kTlsCases[] = {
    {"NoModeMeansPreferred", "", "", true, ""},
    {"PreferredInLowerCase", "sslmode=preferred\r\n", "", true, ""},
    {"Required", "SslMode=REQUIRED\r\n", "", true, ""},
    {"RequiredIgnoresAWrongCa", "SslMode=REQUIRED\r\nSslCa=$WRONG_CA\r\n", "", true, ""},
    {"VerifyCa", "SslMode=VERIFY_CA\r\nSslCa=$CA\r\n", "", true, ""},
    // 127.1 is 127.0.0.1, a name the certificate does not carry.
    {"VerifyCaLeavesTheNameAlone", "SslMode=VERIFY_CA\r\nSslCa=$CA\r\n", "127.1", true, ""},
    {"VerifyIdentityByAddress", "SslMode=VERIFY_IDENTITY\r\nSslCa=$CA\r\n", "", true, ""},
    {"VerifyIdentityByName", "SslMode=VERIFY_IDENTITY\r\nSslCa=$CA\r\n", "localhost", true, ""},
    {"AClientCertificate", "SslMode=VERIFY_CA\r\nSslCa=$CA\r\nSslCert=$CERT\r\nSslKey=$KEY\r\n", "",
     true, ""},
    {"VerifyCaWithTheWrongCa", "SslMode=VERIFY_CA\r\nSslCa=$WRONG_CA\r\n", "", false,
     "Connessione cifrata con il server 127.0.0.1 non riuscita (SslMode=VERIFY_CA)\r\n"},
    {"VerifyIdentityOfAnotherName", "SslMode=VERIFY_IDENTITY\r\nSslCa=$CA\r\n", "127.1", false,
     "Connessione cifrata con il server 127.1 non riuscita (SslMode=VERIFY_IDENTITY)\r\n"},
    {"AnUnknownMode", "SslMode=ALWAYS\r\n", "", false,
     "Valore di SslMode non ammesso nella stringa di connessione: \"ALWAYS\"\r\nValori ammessi: "
     "DISABLED, PREFERRED, REQUIRED, VERIFY_CA, VERIFY_IDENTITY"},
    {"VerifyWithoutCa", "SslMode=VERIFY_IDENTITY\r\n", "", false,
     "SslMode=VERIFY_IDENTITY richiede il certificato dell'autorit\xE0 (SslCa) nella stringa di "
     "connessione"},
    {"AMissingCaFile", "SslMode=VERIFY_CA\r\nSslCa=$NONE\r\n", "", false,
     "File di SslCa non trovato:\r\n$NONE"},
    {"AMissingKeyFile", "SslCert=$CERT\r\nSslKey=$NONE\r\n", "", false,
     "File di SslKey non trovato:\r\n$NONE"},
    {"ACertificateWithoutKey", "SslCert=$CERT\r\n", "", false,
     "SslCert e SslKey vanno indicati insieme nella stringa di connessione"},
};

INSTANTIATE_TEST_SUITE_P(Modes, TlsServerConnectionTest, testing::ValuesIn(kTlsCases),
                         [](const testing::TestParamInfo<TlsCase>& info) {
                             return info.param.name;
                         });

// Accounts of their own: one that must show a client certificate signed by
// the CA, and one without a password. The server gives every refusal of a
// login the same text, the one of a wrong password, so what tells a refusal
// apart is an account with nothing else to be wrong: the same account and
// password getting in once the missing piece is given.
class TlsServerAccountTest : public GatewayTest {
protected:
    TlsServerAccountTest() {
        db.exec(
            "CREATE USER IF NOT EXISTS 'orvax_x509'@'127.0.0.1' IDENTIFIED BY 'x509-test' "
            "REQUIRE X509");
        db.exec("CREATE USER IF NOT EXISTS 'orvax_open'@'127.0.0.1'");
        for (const char* user : {"orvax_x509", "orvax_open"}) {
            db.exec("GRANT ALL PRIVILEGES ON `" + db.name() + "`.* TO '" + user + "'@'127.0.0.1'");
        }
    }

    // The refusal of a connection as user with password; empty when connected.
    std::string connectAs(const std::string& user, const std::string& password,
                          const std::string& extra) {
        std::string cns = db.connectionString();
        const std::string account =
            "User ID=" + testServer().user + "\r\nPassword=" + testServer().password;
        cns.replace(cns.find(account), account.size(),
                    "User ID=" + user + "\r\nPassword=" + password);
        EXPECT_TRUE(gateway.loadConnectionString(dir.write("VAULT.CNS", cns + extra)));
        try {
            gateway.connect(true);
        } catch (const std::runtime_error& error) {
            return error.what();
        }
        return "";
    }

    static std::string accessDenied(const std::string& user, bool withPassword) {
        return "Access denied for user '" + user +
               "'@'127.0.0.1' (using password: " + (withPassword ? "YES)" : "NO)");
    }
};

TEST_F(TlsServerAccountTest, AClientCertificateIsGivenBySslCertAndSslKey) {
    EXPECT_EQ(connectAs("orvax_x509", "x509-test", "SslMode=REQUIRED\r\n"),
              accessDenied("orvax_x509", true));
    EXPECT_FALSE(gateway.connected());
    const TestServer& server = testServer();
    EXPECT_EQ(connectAs("orvax_x509", "x509-test",
                        "SslMode=REQUIRED\r\nSslCert=" + server.clientCert +
                            "\r\nSslKey=" + server.clientKey + "\r\n"),
              "");
    EXPECT_TRUE(gateway.connected());
}

// No password to be wrong: the server refuses the connection in the clear.
TEST_F(TlsServerAccountTest, DisabledIsRefusedForBeingInTheClear) {
    EXPECT_EQ(connectAs("orvax_open", "", "SslMode=DISABLED\r\n"),
              accessDenied("orvax_open", false));
    EXPECT_FALSE(gateway.connected());
    EXPECT_EQ(connectAs("orvax_open", "", "SslMode=REQUIRED\r\n"), "");
    EXPECT_TRUE(gateway.connected());
}

// The ordinary test server offers no encryption.
struct PlainCase {
    std::string name;
    std::string entries;
    bool connects;
};

void PrintTo(const PlainCase& c, std::ostream* out) {
    *out << c.name;
}

class UnencryptedServerTest : public GatewayTest, public testing::WithParamInterface<PlainCase> {};

TEST_P(UnencryptedServerTest, ConnectsInTheClearOnlyWhenEncryptionIsNotRequired) {
    std::string cns = db.connectionString();
    // A wrong password: had the client sent it, the server would answer
    // "Access denied".
    const std::string password = "Password=" + testServer().password;
    cns.replace(cns.find(password), password.size(), "Password=not-the-password");
    // Never read: the server is refused before.
    std::string entries = GetParam().entries;
    if (const size_t at = entries.find("$CA"); at != std::string::npos) {
        entries.replace(at, 3, dir.write("ca.pem", "no certificate"));
    }
    ASSERT_TRUE(gateway.loadConnectionString(dir.write("VAULT.CNS", cns + entries)));
    std::string refusal;
    try {
        gateway.connect(true);
    } catch (const std::runtime_error& error) {
        refusal = error.what();
    }
    if (GetParam().connects) {
        EXPECT_EQ(refusal, "Access denied for user '" + testServer().user +
                               "'@'127.0.0.1' (using password: YES)");
    } else {
        const std::string mode = GetParam().entries.substr(8, GetParam().entries.find('\r') - 8);
        EXPECT_EQ(refusal, "Connessione cifrata con il server 127.0.0.1 non riuscita (SslMode=" +
                               mode + ")\r\n" +
                               "Il server 127.0.0.1 non offre connessioni cifrate, richieste "
                               "dalla stringa di connessione: credenziali non inviate");
    }
}

TEST_F(GatewayTest, AnUnencryptedConnectionSaysSo) {
    connect();
    EXPECT_EQ(gateway.securityText(), "Connessione al database non cifrata");
    EXPECT_EQ(gateway.connection().tlsVersion(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Modes, UnencryptedServerTest,
    testing::Values(PlainCase{"Disabled", "SslMode=DISABLED\r\n", true},
                    PlainCase{"Preferred", "SslMode=PREFERRED\r\n", true},
                    PlainCase{"Required", "SslMode=REQUIRED\r\n", false},
                    PlainCase{"VerifyCa", "SslMode=VERIFY_CA\r\nSslCa=$CA\r\n", false},
                    PlainCase{"VerifyIdentity", "SslMode=VERIFY_IDENTITY\r\nSslCa=$CA\r\n", false}),
    [](const testing::TestParamInfo<PlainCase>& info) { return info.param.name; });

}  // namespace
