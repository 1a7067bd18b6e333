// A TCP relay between a MySQL/MariaDB client and a server that breaks the
// conversation on purpose at a chosen statement: it cuts the connection
// before or after the statement reaches the server, throws the server's
// reply away, or holds the reply back, so a test can see what the code
// under test makes of a network that fails at the worst moment.
//
//   FaultRelay relay(testServer().host, testServer().port);
//   ASSERT_TRUE(relay.start());
//   connection.setPort(relay.port());  // and TlsMode::kDisabled
//   relay.arm(FaultRelay::Fault::kDropReply, "COMMIT");
//   ... the code under test commits: the server has the rows, the client
//       loses its connection and never learns the outcome ...
//   EXPECT_TRUE(relay.fired());
//
// The relay listens on 127.0.0.1 on a port the system chooses and opens one
// server connection for each client connection. It reads the client's side
// as protocol packets (3-byte length, sequence id, payload): a packet with
// sequence id 0 is a command, and the statements are COM_QUERY and
// COM_STMT_PREPARE (their SQL text) and COM_STMT_EXECUTE ("<execute>");
// other commands and the handshake pass unseen. It understands neither TLS
// nor compression: clients connect through it with both disabled.
//
// One background thread does the relaying and the faults; the methods may be
// called from any thread.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FaultRelay {
public:
    enum class Fault {
        kNone,
        // The statement never reaches the server; both sides are closed.
        kCutBeforeForward,
        // The statement is sent, then both sides are closed at once: the
        // server may or may not finish it.
        kCutAfterForward,
        // The statement is sent and the first packet of the server's reply
        // awaited and thrown away, then both sides are closed: the statement
        // surely ran and the client never learns its outcome.
        kDropReply,
        // The statement is sent and the server's reply kept from the client
        // until release() (or until the relay ends), then delivered.
        kHoldReply,
    };

    FaultRelay(std::string serverHost, int serverPort);
    // Stops the thread and closes every connection (a held reply is
    // delivered first, as far as the client's socket takes it).
    ~FaultRelay();
    FaultRelay(const FaultRelay&) = delete;
    FaultRelay& operator=(const FaultRelay&) = delete;

    // Listens and starts relaying; false when it cannot listen.
    bool start();
    // The port clients connect to, once started.
    int port() const { return port_; }

    // Arms one fault, replacing one armed before: it strikes the first
    // statement, counted from now over all connections, whose text contains
    // `text` (ignoring letter case; empty matches any statement) after
    // `skip` earlier matches have passed.
    void arm(Fault fault, std::string text, int skip = 0);
    // Statements whose text contains `text` (ignoring letter case) are
    // neither counted nor matched, such as a keep-alive's; adds to those
    // given before.
    void ignore(std::string text);
    // Called on the relay's thread for each counted statement, with its
    // number (from 1, over all connections) and text, once the statement was
    // sent to the server (or kept from it by a cut) and before the client
    // can see anything of it: no reply and no cut reaches the client until
    // the callback returns. It may call the relay's methods.
    void onStatement(std::function<void(int index, const std::string& text)> callback);

    // The statements counted so far, and their texts in order.
    int statements() const;
    std::vector<std::string> texts() const;
    // The armed fault has done its work (for kDropReply and kHoldReply: the
    // server's reply has come and was thrown away or is held); true before
    // the client can notice the fault.
    bool fired() const;
    // Waits until fired(), at most the given seconds; fired().
    bool waitUntilFired(int seconds);

    // Delivers the replies held so far and lets their connections go on.
    void release();
    // Closes every relayed connection at once, as a network cut does; on
    // another thread than the relay's it returns once they are closed.
    void cutAll();

    // From now on a new connection is closed as soon as it is made (no
    // server answers); the open ones go on.
    void refuseNewConnections(bool refuse);

private:
    struct Link;

    bool refusing() const;
    void run();
    void wake();
    void accept();
    void serve(Link& link, short clientEvents, short serverEvents);
    void readClient(Link& link);
    void readServer(Link& link);
    // Looks at one packet from the client; false when the connection was cut.
    bool command(Link& link, const std::string& packet);
    // Sends what is pending and closes the sides that are done.
    void settle(Link& link);
    void signalFired();

    const std::string serverHost_;
    const int serverPort_;
    int listener_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::vector<std::unique_ptr<Link>> links_;  // the relay thread's own

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    Fault fault_ = Fault::kNone;
    std::string faultText_;  // lower case
    int faultSkip_ = 0;
    bool fired_ = false;
    std::vector<std::string> ignored_;  // lower case
    std::function<void(int, const std::string&)> callback_;
    std::vector<std::string> texts_;
    bool stopping_ = false;
    bool refusing_ = false;
    bool releaseAsked_ = false;
    int cutsAsked_ = 0;
    int cutsDone_ = 0;
};
