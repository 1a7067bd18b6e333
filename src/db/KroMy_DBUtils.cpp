/*
 * Implements the MySQL gateway. connect(true) copies the loaded connection string into the
 * MySqlConnection, checks the encryption settings, and then tries Data Source followed by each
 * failover server. execute runs the statement prepared in a data set through executeOnce; when the
 * first try fails because the server is absent, it reconnects and retries once, unless a unit or
 * an enclosing transaction is open. openServer keeps servers_ and current_ up to date, and
 * executeOnce and connectionFailed set lastErrorCode_ and lastErrorText_, which execute reads to
 * decide whether to retry. A connection string must be loaded before connect(true), and a
 * statement must be prepared before execute.
 */
#include "db/KroMy_DBUtils.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <stdexcept>

#include "core/Text.h"
#include "db/KroCnnString.h"
#include "db/KroMy_Query.h"
#include "platform/MySqlConnection.h"
#include "platform/MySqlDataSet.h"

namespace {

// Used when the connection string gives port 0.
constexpr int kStandardPort = 3306;
constexpr int kDefaultConnectionTimeout = 10;
constexpr int kDefaultCommandTimeout = 300;
// How much longer than the command time-out the client waits for an answer
// before it takes the server for gone.
constexpr int kReadTimeoutGrace = 30;

// A value of the connection string that is no number gives the default.
int seconds(const std::u16string& value, int fallback) {
    const std::string text = text::toNarrow(value);
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    const bool onlyBlanksAfter =
        std::all_of(end, text.data() + text.size(), [](char c) { return c == ' '; });
    // For "45  " parsing stops at the first blank and only blanks follow, giving 45; "45s", ""
    // (end stays at the start) and "-5" (negative) all give the fallback.
    return error == std::errc() && end != text.data() && onlyBlanksAfter && number >= 0 ? number
                                                                                        : fallback;
}

struct TlsModeName {
    const char* name;
    MySqlConnection::TlsMode mode;
};

// Names are matched exactly after trimmedUpper; entry 1, PREFERRED, is what applyTls takes for an
// empty SslMode.
constexpr TlsModeName kTlsModes[] = {
    {"DISABLED", MySqlConnection::TlsMode::kDisabled},
    {"PREFERRED", MySqlConnection::TlsMode::kPreferred},
    {"REQUIRED", MySqlConnection::TlsMode::kRequired},
    {"VERIFY_CA", MySqlConnection::TlsMode::kVerifyCa},
    {"VERIFY_IDENTITY", MySqlConnection::TlsMode::kVerifyIdentity},
};

// The value without the blanks around it, in capitals.
std::string trimmedUpper(const std::u16string& value) {
    std::string text = text::toNarrow(value);
    const size_t first = text.find_first_not_of(' ');
    // "  verify_ca " becomes "VERIFY_CA"; a value of only blanks becomes "".
    text = first == std::string::npos ? ""
                                      : text.substr(first, text.find_last_not_of(' ') - first + 1);
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string trimmed(const std::u16string& value) {
    std::string text = text::toNarrow(value);
    const size_t last = text.find_last_not_of(' ');
    // Only trailing blanks are removed, so "  a.pem  " gives "  a.pem"; a value of only blanks
    // becomes "".
    text.erase(last == std::string::npos ? 0 : last + 1);
    return text;
}

// The errors of a server that is not there (down, unreachable, leaving or
// not part of its cluster), as opposed to one that refuses the program.
bool meansNoServer(unsigned int code) {
    // True lets openFirstServer move on to the next server and lets execute retry after reconnect;
    // any other code stops both.
    switch (code) {
        case 1040:  // too many connections
        case 1047:  // a Galera node outside the primary component
        case 1053:  // shutting down
        case 1927:  // connection killed
        case 2002:
        case 2003:
        case 2005:
        case 2006:
        case 2013:
        case 2055:
            return true;
        default:
            return false;
    }
}

int clampToInt(int64_t count) {
    // Keeps a huge affected-row count from wrapping in the int result count: 3000000000 gives
    // 2147483647.
    return static_cast<int>(std::min<int64_t>(count, std::numeric_limits<int>::max()));
}

}  // namespace

// connection_ is built in the initializer list, before createDataSets runs in the body, because
// makeDataSet hands connection_.get() to each data set; n = 5 gives data sets 0 to 5, with 5 as
// the utility one.
KroMy_DBUtils::KroMy_DBUtils(ModalMessageBox& box, int n, uint32_t tableMask, Env* env)
    : KroDBUtils(box, tableMask, env), connection_(std::make_unique<MySqlConnection>()) {
    databaseType_ = kMySqlDatabase;
    createDataSets(n);
}

KroMy_DBUtils::~KroMy_DBUtils() {
    // The data sets live in the base, which is destroyed after this class's members, so they are
    // freed here while the connection they use still exists.
    freeDataSets();
}

bool KroMy_DBUtils::loginPrompt() const {
    return connection_->loginPrompt();
}

void KroMy_DBUtils::setLoginPrompt(bool prompt) {
    connection_->setLoginPrompt(prompt);
}

std::string KroMy_DBUtils::databaseName() const {
    return connection_->database();
}

void KroMy_DBUtils::setDatabaseName(const std::string& name) {
    // A refused database name is shown to the operator, not thrown.
    if (!connection_->setDatabase(name)) {
        showError(connection_->lastError());
    }
}

void KroMy_DBUtils::connect(bool open) {
    // With any status bit set, or no connection string when opening, open throws and close returns
    // without closing anything.
    if (status_.any() || (open && !cnnString_)) {
        if (open) {
            throw std::runtime_error("Stato della connessione alterato");
        }
        return;
    }
    // Any earlier connection is dropped and connected_ cleared first, so a throw below leaves the
    // gateway disconnected rather than lost.
    connection_->close();
    connected_ = false;
    if (!open) {
        return;
    }
    const KroCnnString& cns = *cnnString_;
    const std::string server = text::toNarrow(cns.value(KroCnnString::kDataSource));
    const std::string database = text::toNarrow(cns.value(KroCnnString::kInitialCatalog));
    // Without them the connection would go to this machine, or to no
    // database: the connection string must name both.
    if (server.empty()) {
        throw std::runtime_error(errorText(kNoServerBit));
    }
    if (database.empty()) {
        throw std::runtime_error(errorText(kNoDatabaseBit));
    }
    connection_->setLoginPrompt(cns.loginPrompt());
    connection_->setDatabase(database);
    connection_->setUsername(text::toNarrow(cns.value(KroCnnString::kUserId)));
    connection_->setPassword(text::toNarrow(cns.value(KroCnnString::kPassword)));
    connection_->setConnectionTimeout(
        seconds(cns.value(KroCnnString::kConnectionTimeout), kDefaultConnectionTimeout));
    // The read time-out waits 30 seconds beyond the command time-out: 300 gives 330, while 0 is
    // passed on as 0.
    const int timeout = commandTimeout();
    for (const auto& dataSet : dataSets_) {
        dataSet->component()->setCommandTimeout(timeout);
    }
    connection_->setReadTimeout(timeout > 0 ? timeout + kReadTimeoutGrace : 0);
    // Called before any server is contacted, so an unusable encryption value throws without
    // sending anything.
    applyTls(cns);
    openFirstServer(cns, server);
}

// Data Source first, then each failover server in its order, each within
// the connection time-out; the first that answers and is ready is used.
void KroMy_DBUtils::openFirstServer(const KroCnnString& cns, const std::string& server) {
    // Rebuilt on every connect: Data Source with its port, or 3306 for 0, then the failover
    // servers in order, e.g. db1 with port 0 and db2:3307 give db1:3306, db2:3307.
    servers_ = {{server, cns.port() != 0 ? cns.port() : kStandardPort}};
    for (const KroCnnString::Server& other : cns.failoverServers()) {
        servers_.push_back(other);
    }
    std::string failures;
    for (size_t index = 0; index < servers_.size(); ++index) {
        if (openServer(index)) {
            connected_ = true;
            return;
        }
        // An encryption failure throws at once with the mode, an empty mode being shown as
        // PREFERRED; the other servers are not tried.
        if (connection_->tlsFailed()) {
            const std::string mode = trimmedUpper(cns.value(KroCnnString::kSslMode));
            throw std::runtime_error(
                "Connessione cifrata con il server " + servers_[index].host +
                " non riuscita (SslMode=" + (mode.empty() ? "PREFERRED" : mode) + ")\r\n" +
                connection_->lastError());
        }
        // A refusal that is not the server's absence (a wrong password, an
        // unknown database) would be the same on every server.
        if (servers_.size() == 1 || !meansNoServer(connection_->lastErrorCode())) {
            throw std::runtime_error(connection_->lastError());
        }
        // Collects one "\r\nhost:port: message" line per absent server for the final message.
        failures += "\r\n" + serverName(index) + ": " + connection_->lastError();
    }
    throw std::runtime_error("Nessuno dei server della stringa di connessione risponde:" +
                             failures);
}

bool KroMy_DBUtils::openServer(size_t index) {
    connection_->setServer(servers_[index].host);
    connection_->setPort(servers_[index].port);
    if (!connection_->open()) {
        return false;
    }
    // A server that opens but is not ready, or whose identity query fails, is closed so the next
    // try starts without an open connection; the query fills identity_.
    if (!connection_->serverReady() ||
        !connection_->showValue("SELECT 'server', CONCAT(@@hostname, ':', @@port)", identity_)) {
        connection_->close();
        return false;
    }
    // current_ changes only on success, so serverInUse keeps naming the last server that worked.
    current_ = index;
    return true;
}

std::string KroMy_DBUtils::serverName(size_t index) const {
    // Before any connect servers_ is empty, so serverInUse gives "".
    return index < servers_.size()
               ? servers_[index].host + ":" + std::to_string(servers_[index].port)
               : std::string();
}

std::string KroMy_DBUtils::serverInUse() const {
    return serverName(current_);
}

// Each server once, from the one after the server lost round to it.
bool KroMy_DBUtils::reconnect() {
    // Needs connected_ from an earlier connect(true); after connect(false) or a failed connect no
    // reconnection is tried.
    if (!KroDBUtils::connected() || servers_.empty()) {
        return false;
    }
    const size_t left = current_;
    for (size_t step = 1; step <= servers_.size(); ++step) {
        // With 3 servers and server 1 lost, the order is 2, 0, then 1 itself; with a single server
        // only that server is tried, and the notice says the connection was remade.
        const size_t index = (left + step) % servers_.size();
        if (openServer(index)) {
            if (notice_) {
                notice_(index == left ? "(W) La connessione al server " + serverName(left) +
                                            " si è interrotta: mi sono ricollegato e il lavoro "
                                            "prosegue"
                                      : "(W) Il server " + serverName(left) +
                                            " non risponde più: il lavoro prosegue sul server " +
                                            serverName(index));
            }
            return true;
        }
    }
    // When no server answers, the lost server stays current, so a later call starts after it
    // again.
    current_ = left;
    return false;
}

void KroMy_DBUtils::applyTls(const KroCnnString& cns) {
    const std::string modeName = trimmedUpper(cns.value(KroCnnString::kSslMode));
    // An empty mode means PREFERRED; a name that matches no entry leaves nullptr and throws below.
    const TlsModeName* chosen = modeName.empty() ? &kTlsModes[1] : nullptr;
    for (const TlsModeName& known : kTlsModes) {
        if (modeName == known.name) {
            chosen = &known;
        }
    }
    if (chosen == nullptr) {
        throw std::runtime_error(
            "Valore di SslMode non ammesso nella stringa di connessione: \"" +
            text::toNarrow(cns.value(KroCnnString::kSslMode)) +
            "\"\r\nValori ammessi: DISABLED, PREFERRED, REQUIRED, VERIFY_CA, VERIFY_IDENTITY");
    }
    const std::string ca = trimmed(cns.value(KroCnnString::kSslCa));
    const std::string cert = trimmed(cns.value(KroCnnString::kSslCert));
    const std::string key = trimmed(cns.value(KroCnnString::kSslKey));
    // True for the modes at or after kVerifyCa in MySqlConnection::TlsMode.
    const bool verifies = chosen->mode >= MySqlConnection::TlsMode::kVerifyCa;
    if (verifies && ca.empty()) {
        throw std::runtime_error(std::string("SslMode=") + chosen->name +
                                 " richiede il certificato dell'autorit\xE0 (SslCa) nella "
                                 "stringa di connessione");
    }
    if (cert.empty() != key.empty()) {
        throw std::runtime_error(
            "SslCert e SslKey vanno indicati insieme nella stringa di connessione");
    }
    // The CA file is checked for existence only by verifying modes; certificate and key are
    // checked whenever given, and under DISABLED nothing is checked.
    const std::pair<const char*, const std::string*> files[] = {
        {"SslCa", verifies ? &ca : nullptr}, {"SslCert", &cert}, {"SslKey", &key}};
    for (const auto& [name, path] : files) {
        if (chosen->mode != MySqlConnection::TlsMode::kDisabled && path != nullptr &&
            !path->empty() && !env_->fileExists(*path)) {
            throw std::runtime_error(std::string("File di ") + name + " non trovato:\r\n" + *path);
        }
    }
    connection_->setTls(chosen->mode, ca, cert, key);
}

std::string KroMy_DBUtils::securityText() const {
    const std::string version = connection_->tlsVersion();
    // The connection reports an empty version when the link is not encrypted.
    if (version.empty()) {
        return "Connessione al database non cifrata";
    }
    return "Connessione al database cifrata (" + version + ", " + connection_->tlsCipher() + ")";
}

bool KroMy_DBUtils::connected() const {
    // The connection closes itself when the server goes away.
    return KroDBUtils::connected() && connection_->connected();
}

bool KroMy_DBUtils::connectionLost() const {
    return KroDBUtils::connected() && !connection_->connected();
}

MySqlDataSet* KroMy_DBUtils::queryObject(int index) const {
    const KroQueryBase* dataSet = dataSetAt(index);
    return dataSet != nullptr ? dataSet->component() : nullptr;
}

void KroMy_DBUtils::replaceQueryObject(int index, MySqlDataSet* component) {
    KroQueryBase* dataSet = dataSetAt(index);
    // An index naming no data set, or a null component, is ignored.
    if (dataSet == nullptr || component == nullptr) {
        return;
    }
    dataSet->setComponent(component);
    // The component is put on the gateway's connection and given the same command time-out as the
    // built-in components.
    component->setConnection(connection_.get());
    component->setCommandTimeout(commandTimeout());
}

bool KroMy_DBUtils::inTransaction() const {
    return connection_->inTransaction();
}

void KroMy_DBUtils::createDataSets(int n) {
    freeDataSets();
    // Any n below 0 counts as 0, so n = -3 makes one data set, index 0, which is also the utility
    // one.
    for (int i = 0; i <= std::max(n, 0); ++i) {
        dataSets_.push_back(makeDataSet(i));
    }
}

bool KroMy_DBUtils::prepare(const std::string& sql, int mode, bool showErrors, int index,
                            bool transactional) {
    // The base checks the index and sets sql_ with %TABLE replaced; after it returns true
    // dataSetAt(index) is not null.
    if (!KroDBUtils::prepare(sql, mode, showErrors, index, transactional)) {
        return false;
    }
    dataSetAt(index)->component()->setSql(sql_);
    return true;
}

bool KroMy_DBUtils::execute(int index) {
    // Indexes below -1 are rejected here before the look-up; -1 is the utility data set.
    KroQueryBase* dataSet = index >= -1 ? dataSetAt(index) : nullptr;
    if (dataSet == nullptr || dataSet->component() == nullptr) {
        showError("La query impostata non e' nell'intervallo ammesso");
        return false;
    }
    const bool show = dataSet->showErrors();
    // A statement of its own (no unit of several open) whose server went is
    // run again on the next server that answers: the program's statements
    // outside units may run twice. One that belonged to a transaction begun
    // before it is not: the transaction's earlier work went with the server.
    const bool joinsTransaction = !dataSet->transactional() && inTransaction();
    // The first try never shows its error, so a failure is shown only once: below, or by the
    // retry.
    if (executeOnce(*dataSet, index, false)) {
        return true;
    }
    // A retry needs no open unit, no enclosing transaction, known servers, an error that means the
    // server is absent, and a successful reconnect.
    if (unitOpen_ || joinsTransaction || !reconnectsBySelf() || !meansNoServer(lastErrorCode_) ||
        !reconnect()) {
        if (show) {
            showError(lastErrorText_);
        }
        return false;
    }
    const bool again = executeOnce(*dataSet, index, show);
    return again;
}

bool KroMy_DBUtils::executeOnce(KroQueryBase& query, int index, bool show) {
    KroQueryBase* dataSet = &query;
    // Cleared so that a success leaves lastErrorCode at 0.
    lastErrorCode_ = 0;
    lastErrorText_.clear();
    connection_->clearLastError();
    if (dataSet->transactional()) {
        // Rolls back a transaction left open by an earlier failed transactional statement before
        // starting this one.
        if (inTransaction() && !connection_->rollback()) {
            return connectionFailed(show);
        }
        if (!connection_->startTransaction()) {
            return connectionFailed(show);
        }
    }
    // Set to -1 before running, so a failure leaves -1 in the count.
    dataSet->setResultCount(-1);
    // Recorded even when the statement then fails.
    currentIndex_ = index;
    MySqlDataSet* component = dataSet->component();
    const bool opens = dataSet->mode() == KroQueryBase::kOpen;
    if (!(opens ? component->open() : component->execute())) {
        // The transaction, if any, stays open until the next transactional
        // statement rolls it back.
        lastErrorCode_ = connection_->lastErrorCode();
        lastErrorText_ = component->lastError();
        if (show) {
            showError(component->lastError());
        }
        return false;
    }
    dataSet->setResultCount(opens ? component->recordCount()
                                  : clampToInt(component->rowsAffected()));
    // The commit happens only if the transaction is still open; a failed commit reports the
    // statement as failed even though it ran.
    if (dataSet->transactional() && inTransaction() && !connection_->commit()) {
        return connectionFailed(show);
    }
    return true;
}

bool KroMy_DBUtils::startTransaction() {
    return connection_->startTransaction();
}

bool KroMy_DBUtils::commit() {
    return connection_->commit();
}

bool KroMy_DBUtils::rollback() {
    return connection_->rollback();
}

bool KroMy_DBUtils::recreateDataSet(int index) {
    if (dataSetAt(index) == nullptr) {
        return false;
    }
    // Index -1 maps to the utility slot; the old component is closed before its data set is
    // replaced.
    const int at = index == -1 ? utilityIndex() : index;
    dataSets_[static_cast<size_t>(at)]->component()->close();
    dataSets_[static_cast<size_t>(at)] = makeDataSet(at);
    return true;
}

std::string KroMy_DBUtils::escapeLiteral(std::string_view value) const {
    return connection_->escape(value);
}

std::unique_ptr<KroQueryBase> KroMy_DBUtils::makeDataSet(int index) const {
    // isTable reads the data set's bit in tableMask; the data set gets the gateway's connection.
    auto dataSet = std::make_unique<KroMy_Query>(isTable(index), connection_.get());
    dataSet->component()->setCommandTimeout(commandTimeout());
    return dataSet;
}

int KroMy_DBUtils::commandTimeout() const {
    if (!cnnString_) {
        return kDefaultCommandTimeout;
    }
    // With no connection string, or a value that is not a number, the command time-out is 300
    // seconds.
    return seconds(cnnString_->value(KroCnnString::kCommandTimeout), kDefaultCommandTimeout);
}

bool KroMy_DBUtils::connectionFailed(bool show) {
    // The error is taken from the connection, because these failures come from rollback, start or
    // commit rather than from the component.
    lastErrorCode_ = connection_->lastErrorCode();
    lastErrorText_ = connection_->lastError();
    if (show) {
        showError(connection_->lastError());
    }
    return false;
}
