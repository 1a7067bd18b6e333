/*
 * Tests MySqlGreeting's parsing of a server's first handshake packet, built by greeting(). A valid
 * packet yields the server version and whether the CLIENT_SSL capability bit is set. A payload
 * that is not a complete protocol-10 greeting is refused and reports no TLS. One test also reads a
 * real greeting from the test server and tries a closed port.
 */
#include "platform/MySqlGreeting.h"

#include <gtest/gtest.h>

#include "support/TestDatabase.h"

namespace {

// A protocol-10 greeting with the given version and lower capability bytes.
std::string greeting(const std::string& version, unsigned char low, unsigned char high) {
    // The bytes follow the protocol-10 handshake order: protocol byte, NUL-ended version, four id
    // bytes, eight bytes of auth data, a filler byte, then the low and high capability bytes and
    // padding.
    return std::string("\x0A") + version + std::string(1, '\0') + std::string(4, '\x01') +
           std::string(8, 'x') + std::string(1, '\0') + std::string(1, static_cast<char>(low)) +
           std::string(1, static_cast<char>(high)) + std::string(20, '\0');
}

TEST(MySqlGreetingTest, ReadsTheVersionAndWhetherTheServerOffersTls) {
    MySqlGreeting g;
    ASSERT_TRUE(g.parse(greeting("10.11.6-MariaDB", 0xFF, 0xFF)));
    EXPECT_TRUE(g.offersTls());
    EXPECT_EQ(g.serverVersion(), "10.11.6-MariaDB");
    // 0xF7 clears 0x08 in the high byte, which is CLIENT_SSL's 0x0800, so TLS is not offered even
    // with every other flag set.
    ASSERT_TRUE(g.parse(greeting("8.0.36", 0xFF, 0xF7)));  // all but CLIENT_SSL (0x0800)
    EXPECT_FALSE(g.offersTls());
    ASSERT_TRUE(g.parse(greeting("8.0.36", 0x00, 0x08)));
    EXPECT_TRUE(g.offersTls());
}

TEST(MySqlGreetingTest, AnythingElseIsNoGreeting) {
    const std::string full = greeting("10.11.6", 0xFF, 0xFF);
    const std::string cases[] = {
        "",
        "\xFF\x13\x04Host blocked",                 // an error packet
        '\x09' + full.substr(1),                    // protocol 9
        std::string("\x0A") + "10.11.6",            // no end of the version
        full.substr(0, 1 + 7 + 1 + 4 + 8 + 1 + 1),  // cut before the flags end
    };
    for (const std::string& payload : cases) {
        MySqlGreeting g;
        EXPECT_FALSE(g.parse(payload)) << testing::PrintToString(payload);
        EXPECT_FALSE(g.offersTls());
    }
}

TEST(MySqlGreetingTest, TheTestServerGreetsWithoutTls) {
    MySqlGreeting g;
    // The real test server is expected to be MariaDB without TLS. Reading from a closed port must
    // fail and leave an error text.
    ASSERT_TRUE(g.read(testServer().host, testServer().port, 10)) << g.error();
    EXPECT_FALSE(g.offersTls());
    EXPECT_NE(g.serverVersion().find("MariaDB"), std::string::npos);
    EXPECT_FALSE(g.read(testServer().host, closedPort(), 10));
    EXPECT_FALSE(g.error().empty());
}

}  // namespace
