/*
 * Relays TCP connections on a loopback port to a database server, cutting each client byte stream
 * into packets framed by a 3-byte length and a sequence id. It records the text of statement
 * packets and can strike one armed fault on a matching statement: cut before or after forwarding,
 * drop the reply, or hold the reply until release. A single background thread owns the links and
 * runs a poll loop. The public methods, called from the test's thread, change shared state under
 * mutex_ and wake the loop through a self-pipe. start() must succeed before anything is relayed,
 * and the destructor stops the thread before it touches the links.
 */
#include "support/FaultRelay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <utility>

namespace {

// A header of 05 00 00 00 announces a 5-byte payload, so the whole packet is 9 bytes.
constexpr size_t kHeaderSize = 4;  // 3-byte payload length, sequence id
constexpr unsigned char kComQuery = 0x03;
constexpr unsigned char kComStmtPrepare = 0x16;
constexpr unsigned char kComStmtExecute = 0x17;
// Execute packets are recorded and matched under this fixed text, so arm or ignore can target them
// too.
constexpr char kExecuteText[] = "<execute>";

// Only ASCII A to Z are lowered; all other bytes are kept. Patterns and statements both pass
// through here, which makes matching case-insensitive.
std::string lowerCase(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// The size of the packet at the start of `bytes`, header included; 0 while
// it is not all there.
size_t wholePacket(const std::string& bytes) {
    if (bytes.size() < kHeaderSize) {
        return 0;
    }
    // The length is little-endian: bytes 10 02 00 give 0x0210, a 528-byte payload.
    const size_t payload = size_t{static_cast<unsigned char>(bytes[0])} |
                           size_t{static_cast<unsigned char>(bytes[1])} << 8 |
                           size_t{static_cast<unsigned char>(bytes[2])} << 16;
    return bytes.size() >= kHeaderSize + payload ? kHeaderSize + payload : 0;
}

// The text of a client's packet that is a statement; nothing for the
// handshake's packets (sequence id above 0) and other commands.
std::optional<std::string> statementText(const std::string& packet) {
    // Byte 3 is the sequence id. A command begins only at sequence 0, and a packet with no payload
    // byte carries no command.
    if (packet.size() <= kHeaderSize || packet[3] != 0) {
        return std::nullopt;
    }
    switch (static_cast<unsigned char>(packet[kHeaderSize])) {
        case kComQuery:
        case kComStmtPrepare:
            // The statement text is everything after the command byte.
            return packet.substr(kHeaderSize + 1);
        case kComStmtExecute:
            return std::string(kExecuteText);
        default:
            return std::nullopt;
    }
}

// Setting the descriptor to -1 makes a second close harmless, and -1 is what the relay reads as a
// side that is gone.
void closeFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// Nagle is switched off so small packets leave at once. A failure is ignored.
void tune(int fd) {
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Sends what the socket takes now; false when the peer is gone.
bool flush(int fd, std::string& out) {
    while (!out.empty()) {
        // MSG_NOSIGNAL turns a vanished peer into an error return instead of SIGPIPE.
        const ssize_t sent = ::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            out.erase(0, static_cast<size_t>(sent));
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else {
            // EAGAIN means the socket buffer is full: the rest stays in out for a later POLLOUT. A
            // zero send or any other error means the peer is gone.
            return sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        }
    }
    return true;
}

// A non-blocking connection to the server; -1 when it cannot be reached.
int connectTo(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
        return -1;
    }
    int fd = -1;
    // Each resolved address is tried in turn until one connects. The connect still blocks, so the
    // relay thread waits here.
    for (const addrinfo* at = found; at != nullptr && fd < 0; at = at->ai_next) {
        fd = socket(at->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && connect(fd, at->ai_addr, at->ai_addrlen) != 0) {
            closeFd(fd);
        }
    }
    freeaddrinfo(found);
    if (fd >= 0) {
        // The socket becomes non-blocking only after connect has finished.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        tune(fd);
    }
    return fd;
}

}  // namespace

// One client connection and its server connection.
struct FaultRelay::Link {
    // The phase decides what readServer does with the server's bytes and whether readClient keeps
    // parsing client packets.
    enum class Phase {
        kRelay,
        kCutAfterSend,  // closes both sides once the statement is sent
        kDropReply,     // throws the reply away, closes both at its first packet
        kHoldReply,     // keeps the reply until released
    };

    ~Link() {
        closeFd(client);
        closeFd(server);
    }

    int client = -1;
    int server = -1;
    Phase phase = Phase::kRelay;
    // Makes sure a held reply calls signalFired only once, at its first whole packet.
    bool heldReplyTold = false;
    std::string fromClient;  // the start of a packet not all in yet
    std::string toServer;
    std::string toClient;
    std::string reply;  // the server's bytes since a dropped or held statement
};

FaultRelay::FaultRelay(std::string serverHost, int serverPort)
    : serverHost_(std::move(serverHost)), serverPort_(serverPort) {}

// stopping_ is set and waiters are notified, so cutAll and waitUntilFired callers return. The pipe
// byte ends the poll so the thread can be joined. Only after the join may links_ be touched, since
// the relay thread owns them. Held replies and queued bytes are then flushed once, without
// blocking, before the Link destructors close the sockets.
FaultRelay::~FaultRelay() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        changed_.notify_all();
    }
    if (thread_.joinable()) {
        wake();
        thread_.join();
    }
    for (const std::unique_ptr<Link>& link : links_) {
        if (link->phase == Link::Phase::kHoldReply) {
            link->toClient += link->reply;
        }
        if (link->client >= 0) {
            flush(link->client, link->toClient);
        }
        if (link->server >= 0) {
            flush(link->server, link->toServer);
        }
    }
    links_.clear();
    closeFd(listener_);
    closeFd(wakeRead_);
    closeFd(wakeWrite_);
}

// A second call answers false. The listener binds loopback with port 0, and getsockname reads back
// the port the kernel chose into port_. On failure every descriptor opened so far is closed.
bool FaultRelay::start() {
    if (listener_ >= 0) {
        return false;
    }
    int pipeFds[2];
    if (pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) {
        return false;
    }
    wakeRead_ = pipeFds[0];
    wakeWrite_ = pipeFds[1];
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener_, SOMAXCONN) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        closeFd(listener_);
        closeFd(wakeRead_);
        closeFd(wakeWrite_);
        return false;
    }
    port_ = ntohs(address.sin_port);
    // The thread starts last, once every descriptor it polls exists.
    thread_ = std::thread(&FaultRelay::run, this);
    return true;
}

// Replaces any earlier fault and clears fired_. skip counts matching statements to let pass: with
// skip 2, the third match strikes.
void FaultRelay::arm(Fault fault, std::string text, int skip) {
    std::lock_guard<std::mutex> lock(mutex_);
    fault_ = fault;
    faultText_ = lowerCase(std::move(text));
    faultSkip_ = skip;
    fired_ = false;
}

// A statement containing any ignored pattern is forwarded without being recorded, counted, matched
// against the fault or passed to the callback.
void FaultRelay::ignore(std::string text) {
    std::lock_guard<std::mutex> lock(mutex_);
    ignored_.push_back(lowerCase(std::move(text)));
}

// The callback runs on the relay thread after mutex_ is released, so it may call other members
// such as cutAll.
void FaultRelay::onStatement(std::function<void(int index, const std::string& text)> callback) {
    std::lock_guard<std::mutex> lock(mutex_);
    callback_ = std::move(callback);
}

int FaultRelay::statements() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(texts_.size());
}

std::vector<std::string> FaultRelay::texts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return texts_;
}

bool FaultRelay::fired() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fired_;
}

// False when the time runs out before a fault fires.
bool FaultRelay::waitUntilFired(int seconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(seconds), [this] { return fired_; });
}

void FaultRelay::release() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        releaseAsked_ = true;
    }
    wake();
}

// Each call takes a ticket number and waits until the loop's cutsDone_ reaches it. Called from the
// relay thread itself, it must not wait, because that thread does the cut; the cut happens at the
// top of its next loop pass. Before start there is no thread, and nothing is done.
void FaultRelay::cutAll() {
    if (!thread_.joinable()) {
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    const int ticket = ++cutsAsked_;
    lock.unlock();
    wake();
    if (std::this_thread::get_id() == thread_.get_id()) {
        return;  // from the callback: done before the relay reads again
    }
    lock.lock();
    changed_.wait(lock, [&] { return cutsDone_ >= ticket || stopping_; });
}

void FaultRelay::wake() {
    const char byte = 0;
    // The pipe is non-blocking, so a full pipe never stalls the caller. Any byte already in it
    // wakes the loop, so the result can be ignored.
    [[maybe_unused]] const ssize_t written = write(wakeWrite_, &byte, 1);
}

// Told before the client can see the fault, so a client that saw it finds
// fired() true.
void FaultRelay::signalFired() {
    std::lock_guard<std::mutex> lock(mutex_);
    fired_ = true;
    changed_.notify_all();
}

// Each pass first takes stop, release and cut requests under the lock, then applies them, drops
// dead links, polls, and serves. The pollfd entries are built from links_ in order, so links_[i]
// matches polled[2 + 2 * i] and the next entry. New links are therefore accepted only after
// serving.
void FaultRelay::run() {
    std::vector<pollfd> polled;
    for (;;) {
        bool releasing = false;
        int cuts = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) {
                return;
            }
            // One release request frees every held link and is consumed here.
            releasing = std::exchange(releaseAsked_, false);
            cuts = cutsAsked_;
        }
        if (cuts != cutsDone_) {
            // Destroying the links closes every connection at once, with nothing flushed.
            links_.clear();
            std::lock_guard<std::mutex> lock(mutex_);
            cutsDone_ = cuts;
            changed_.notify_all();
        }
        for (const std::unique_ptr<Link>& link : links_) {
            if (releasing && link->phase == Link::Phase::kHoldReply) {
                link->toClient += link->reply;
                link->reply.clear();
                link->phase = Link::Phase::kRelay;
                settle(*link);
            }
        }
        std::erase_if(links_, [](const std::unique_ptr<Link>& link) {
            return link->client < 0 && link->server < 0;
        });

        polled.assign({{wakeRead_, POLLIN, 0}, {listener_, POLLIN, 0}});
        for (const std::unique_ptr<Link>& link : links_) {
            const short toClient = link->toClient.empty() ? 0 : POLLOUT;
            const short toServer = link->toServer.empty() ? 0 : POLLOUT;
            // A closed side has fd -1, which poll ignores and reports with zero revents.
            polled.push_back({link->client, static_cast<short>(POLLIN | toClient), 0});
            polled.push_back({link->server, static_cast<short>(POLLIN | toServer), 0});
        }
        // No timeout: only the pipe or a socket ends the wait.
        if (poll(polled.data(), polled.size(), -1) < 0) {
            continue;  // EINTR
        }
        // The pipe is drained so that one wake does not keep poll returning.
        if (polled[0].revents != 0) {
            char bytes[64];
            while (read(wakeRead_, bytes, sizeof bytes) > 0) {
            }
        }
        const size_t served = (polled.size() - 2) / 2;
        for (size_t i = 0; i < served; ++i) {
            serve(*links_[i], polled[2 + 2 * i].revents, polled[3 + 2 * i].revents);
        }
        if (polled[1].revents != 0) {
            accept();
        }
    }
}

void FaultRelay::refuseNewConnections(bool refuse) {
    std::lock_guard<std::mutex> lock(mutex_);
    refusing_ = refuse;
}

bool FaultRelay::refusing() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return refusing_;
}

// The listener is non-blocking, so the loop takes every pending connection until accept4 fails. A
// refused client is accepted and closed at once. When the server cannot be reached, the unsaved
// link's destructor closes the client.
void FaultRelay::accept() {
    for (;;) {
        const int client = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0) {
            return;
        }
        if (refusing()) {
            ::close(client);  // a server that does not answer
            continue;
        }
        tune(client);
        auto link = std::make_unique<Link>();
        link->client = client;
        link->server = connectTo(serverHost_, serverPort_);
        if (link->server >= 0) {
            links_.push_back(std::move(link));
        }
    }
}

// The server side is read first, so bytes it sent earlier are handled under the phase in force
// before the client's new statements change it.
void FaultRelay::serve(Link& link, short clientEvents, short serverEvents) {
    const short readable = POLLIN | POLLHUP | POLLERR;
    if (link.server >= 0 && (serverEvents & readable) != 0) {
        readServer(link);
    }
    if (link.client >= 0 && (clientEvents & readable) != 0) {
        readClient(link);
    }
    settle(link);
}

void FaultRelay::readClient(Link& link) {
    char buffer[16384];
    const ssize_t got = recv(link.client, buffer, sizeof buffer, 0);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        return;
    }
    // End of stream or an error means the client is gone, and anything queued for it is dropped.
    if (got <= 0) {
        closeFd(link.client);
        link.toClient.clear();
        return;
    }
    link.fromClient.append(buffer, static_cast<size_t>(got));
    // In the cut and drop phases the client's later bytes stay in fromClient and are never
    // forwarded.
    while (link.client >= 0 &&
           (link.phase == Link::Phase::kRelay || link.phase == Link::Phase::kHoldReply)) {
        const size_t size = wholePacket(link.fromClient);
        if (size == 0) {
            return;
        }
        const std::string packet = link.fromClient.substr(0, size);
        link.fromClient.erase(0, size);
        if (!command(link, packet)) {
            return;
        }
    }
}

// Packets that are not statements go through untouched. index is the 1-based count of recorded
// statements. A strike clears fault_, so an armed fault fires at most once.
bool FaultRelay::command(Link& link, const std::string& packet) {
    const std::optional<std::string> text = statementText(packet);
    if (!text) {
        link.toServer += packet;
        return true;
    }
    const std::string lower = lowerCase(*text);
    Fault strike = Fault::kNone;
    int index = 0;
    std::function<void(int, const std::string&)> callback;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const std::string& ignored : ignored_) {
            if (lower.find(ignored) != std::string::npos) {
                link.toServer += packet;
                return true;
            }
        }
        texts_.push_back(*text);
        index = static_cast<int>(texts_.size());
        if (fault_ != Fault::kNone && lower.find(faultText_) != std::string::npos) {
            if (faultSkip_ > 0) {
                --faultSkip_;
            } else {
                strike = std::exchange(fault_, Fault::kNone);
            }
        }
        callback = callback_;
    }
    // The statement goes out (unless cut before) and the callback runs
    // before the client can see anything of it: the relay reads nothing
    // meanwhile, and a cut comes after.
    if (strike != Fault::kCutBeforeForward) {
        link.toServer += packet;
    }
    // The statement is flushed at once so it is already on its way when the callback runs.
    if (link.server >= 0 && !flush(link.server, link.toServer)) {
        closeFd(link.server);
    }
    if (callback) {
        callback(index, *text);
    }
    switch (strike) {
        case Fault::kNone:
            break;
        case Fault::kCutBeforeForward:
            signalFired();
            closeFd(link.client);
            closeFd(link.server);
            break;
        case Fault::kCutAfterForward:
            link.phase = Link::Phase::kCutAfterSend;
            break;
        case Fault::kDropReply:
        case Fault::kHoldReply:
            link.reply.clear();
            link.heldReplyTold = false;
            link.phase =
                strike == Fault::kDropReply ? Link::Phase::kDropReply : Link::Phase::kHoldReply;
            break;
    }
    settle(link);
    // False stops readClient's loop once the client side has been closed.
    return link.client >= 0;
}

// In the cut-after-send phase server bytes are thrown away. Drop closes both sides once a whole
// first reply packet has arrived, so the client gets none of it. Hold keeps everything and signals
// at its first whole packet.
void FaultRelay::readServer(Link& link) {
    char buffer[16384];
    const ssize_t got = recv(link.server, buffer, sizeof buffer, 0);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        return;
    }
    if (got <= 0) {
        closeFd(link.server);
        link.toServer.clear();
        return;
    }
    const size_t size = static_cast<size_t>(got);
    switch (link.phase) {
        case Link::Phase::kRelay:
            link.toClient.append(buffer, size);
            break;
        case Link::Phase::kCutAfterSend:
            break;
        case Link::Phase::kDropReply:
            link.reply.append(buffer, size);
            if (wholePacket(link.reply) != 0) {
                signalFired();
                closeFd(link.client);
                closeFd(link.server);
                link.reply.clear();
                link.phase = Link::Phase::kRelay;
            }
            break;
        case Link::Phase::kHoldReply:
            link.reply.append(buffer, size);
            if (!link.heldReplyTold && wholePacket(link.reply) != 0) {
                link.heldReplyTold = true;
                signalFired();
            }
            break;
    }
}

// settle flushes both directions, clears queues whose side is gone, and closes sides by the
// phase's rules. A cut after send fires only once the statement has left the queue or the server
// has gone.
void FaultRelay::settle(Link& link) {
    if (link.server >= 0 && !flush(link.server, link.toServer)) {
        closeFd(link.server);
    }
    if (link.client >= 0 && !flush(link.client, link.toClient)) {
        closeFd(link.client);
    }
    if (link.server < 0) {
        link.toServer.clear();
    }
    if (link.client < 0) {
        link.toClient.clear();
    }
    if (link.phase == Link::Phase::kCutAfterSend && (link.toServer.empty() || link.server < 0)) {
        signalFired();
        closeFd(link.client);
        closeFd(link.server);
        link.phase = Link::Phase::kRelay;
    }
    // One side gone: the other follows once it has what was meant for it (a
    // held reply waits for its release; a dropped one is still awaited).
    if (link.server < 0 && link.toClient.empty() &&
        !(link.phase == Link::Phase::kHoldReply && !link.reply.empty())) {
        closeFd(link.client);
    }
    if (link.client < 0 && link.toServer.empty() && link.phase != Link::Phase::kDropReply) {
        closeFd(link.server);
    }
}
