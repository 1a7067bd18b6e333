#include "platform/MySqlConnection.h"

#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>

#include <string>

#include "platform/MySqlGreeting.h"
#include "platform/MySqlStream.h"

namespace {

constexpr char kNotConnected[] = "Connessione al database non attiva";
constexpr char kServerGone[] =
    "La connessione al database \xE8 stata chiusa dal server (inattivit\xE0 prolungata, riavvio "
    "del server o interruzione della rete): l'operazione non \xE8 stata eseguita.\r\n"
    "Premere il pulsante di connessione per ricollegarsi, poi ripetere l'operazione.";

// What the operator is to make of the refusals a cluster or a busy server
// gives, before the server's own words; "" for the others.
std::string explanation(unsigned int code, const std::string& message) {
    if (code == ER_UNKNOWN_COM_ERROR) {  // 1047: a Galera node not ready
        return "Il nodo del cluster non \xE8 pronto (fuori dal componente primario o non ancora "
               "sincronizzato): l'operazione non \xE8 stata eseguita.\r\nRipetere l'operazione "
               "fra qualche istante, o indicare gli altri nodi in Failover Servers nella stringa "
               "di connessione.";
    }
    if (message.find("wsrep_max_ws_rows exceeded") != std::string::npos ||
        message.find("writeset size exceeded") != std::string::npos) {
        return "Il cluster ha rifiutato la transazione, troppo grande per i suoi limiti "
               "(wsrep_max_ws_rows, wsrep_max_ws_size): nulla \xE8 stato modificato.\r\nRidurre "
               "l'intervallo delle date di carico, o chiedere all'amministratore del database di "
               "alzare i limiti.";
    }
    // Also what a statement too large for the limits meets before its COMMIT.
    if (code == ER_GALERA_REPLICATION_NOT_SUPPORTED) {
        return "Il cluster ha rifiutato la transazione (una tabella non InnoDB, o una transazione "
               "troppo grande per i limiti wsrep_max_ws_rows e wsrep_max_ws_size): nulla \xE8 "
               "stato modificato.\r\nRidurre l'intervallo delle date di carico, o chiedere "
               "all'amministratore del database.";
    }
    if (code == ER_STATEMENT_TIMEOUT) {  // 1969: max_statement_time
        return "L'operazione ha superato il tempo concesso a un'istruzione (Command Timeout "
               "della stringa di connessione): non \xE8 stata eseguita.\r\nAumentare Command "
               "Timeout nella stringa di connessione, o ridurre l'intervallo delle date di "
               "carico.";
    }
    return {};
}

// Errors after which the connection cannot be used any more.
bool meansServerGone(unsigned int code) {
    return code == CR_SERVER_GONE_ERROR || code == CR_SERVER_LOST || code == ER_CONNECTION_KILLED ||
           code == 2055 ||  // CR_SERVER_LOST_EXTENDED
           code == 4031;    // ER_CLIENT_INTERACTION_TIMEOUT: closed for inactivity
}

// A password of a few letters would blank out ordinary words; longer ones
// are taken out of every message in case a server quotes one (as a user
// name, say).
void removePassword(std::string& message, const std::string& password) {
    if (password.size() < 4) {
        return;
    }
    for (size_t at = message.find(password); at != std::string::npos;
         at = message.find(password, at)) {
        message.replace(at, password.size(), "****");
        at += 4;
    }
}

}  // namespace

MySqlConnection::MySqlConnection() = default;

MySqlConnection::~MySqlConnection() {
    close();
}

bool MySqlConnection::setDatabase(const std::string& name) {
    database_ = name;
    if (!connected()) {
        return true;
    }
    endStream();
    return mysql_select_db(mysql_, name.c_str()) == 0 || fail();
}

bool MySqlConnection::open() {
    close();
    lastError_.clear();
    lastErrorCode_ = 0;
    mysql_ = mysql_init(nullptr);
    if (mysql_ == nullptr) {
        return fail("Memoria insufficiente per la connessione al database");
    }
    mysql_options(mysql_, MYSQL_SET_CHARSET_NAME, "latin1");
    if (connectionTimeout_ > 0) {
        const unsigned int seconds = static_cast<unsigned int>(connectionTimeout_);
        mysql_options(mysql_, MYSQL_OPT_CONNECT_TIMEOUT, &seconds);
    }
    if (readTimeout_ > 0) {
        const unsigned int seconds = static_cast<unsigned int>(readTimeout_);
        mysql_options(mysql_, MYSQL_OPT_READ_TIMEOUT, &seconds);
        mysql_options(mysql_, MYSQL_OPT_WRITE_TIMEOUT, &seconds);
    }
    // A loopback name would otherwise mean the Unix socket; the connection
    // string names a server on the network.
    const unsigned int protocol = MYSQL_PROTOCOL_TCP;
    mysql_options(mysql_, MYSQL_OPT_PROTOCOL, &protocol);
    applyTls();
    if (!serverOffersRequiredTls()) {
        close();
        return false;
    }
    const char* database = database_.empty() ? nullptr : database_.c_str();
    if (mysql_real_connect(mysql_, server_.c_str(), username_.c_str(), password_.c_str(), database,
                           static_cast<unsigned int>(port_ > 0 ? port_ : 3306), nullptr,
                           0) == nullptr) {
        fail();
        close();
        return false;
    }
    // The greeting said yes; a connection that still ended up in the clear
    // is not used.
    if (tlsMode_ >= TlsMode::kRequired && mysql_get_ssl_cipher(mysql_) == nullptr) {
        fail(CR_SSL_CONNECTION_ERROR, "La connessione con il server non \xE8 cifrata");
        close();
        return false;
    }
    statementTime_ = 0;
    statementTimeKnown_ = true;
    established_ = true;
    sessionId_ = mysql_thread_id(mysql_);
    return true;
}

void MySqlConnection::setTls(TlsMode mode, std::string ca, std::string cert, std::string key) {
    tlsMode_ = mode;
    tlsCa_ = std::move(ca);
    tlsCert_ = std::move(cert);
    tlsKey_ = std::move(key);
}

void MySqlConnection::applyTls() {
    // Connector/C 3.3: "enforce" only asks for TLS when the server offers
    // it; a CA file makes it check the certificate's chain; "verify server
    // cert" checks the chain and the name, and refuses a server without TLS.
    const my_bool use = tlsMode_ != TlsMode::kDisabled;
    mysql_options(mysql_, MYSQL_OPT_SSL_ENFORCE, &use);
    if (!use) {
        return;
    }
    if (tlsMode_ >= TlsMode::kVerifyCa && !tlsCa_.empty()) {
        mysql_options(mysql_, MYSQL_OPT_SSL_CA, tlsCa_.c_str());
    }
    const my_bool verifyName = tlsMode_ == TlsMode::kVerifyIdentity;
    mysql_options(mysql_, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &verifyName);
    if (!tlsCert_.empty()) {
        mysql_options(mysql_, MYSQL_OPT_SSL_CERT, tlsCert_.c_str());
    }
    if (!tlsKey_.empty()) {
        mysql_options(mysql_, MYSQL_OPT_SSL_KEY, tlsKey_.c_str());
    }
}

bool MySqlConnection::serverOffersRequiredTls() {
    if (tlsMode_ < TlsMode::kRequired) {
        return true;
    }
    MySqlGreeting greeting;
    if (!greeting.read(server_, port_ > 0 ? port_ : 3306, connectionTimeout_)) {
        return true;  // unreachable: the client library says so in its words
    }
    if (greeting.offersTls()) {
        return true;
    }
    return fail(CR_SSL_CONNECTION_ERROR, "Il server " + server_ +
                                             " non offre connessioni cifrate, richieste dalla "
                                             "stringa di connessione: credenziali non inviate");
}

bool MySqlConnection::tlsFailed() const {
    return lastErrorCode_ == CR_SSL_CONNECTION_ERROR;
}

std::string MySqlConnection::tlsVersion() const {
    if (!connected() || mysql_get_ssl_cipher(mysql_) == nullptr) {
        return std::string();
    }
    const char* version = nullptr;
    mariadb_get_infov(mysql_, MARIADB_CONNECTION_TLS_VERSION, &version);
    return version != nullptr ? version : "";
}

std::string MySqlConnection::tlsCipher() const {
    const char* cipher = connected() ? mysql_get_ssl_cipher(mysql_) : nullptr;
    return cipher != nullptr ? cipher : "";
}

void MySqlConnection::close() {
    endStream();
    established_ = false;
    if (mysql_ != nullptr) {
        mysql_close(mysql_);
        mysql_ = nullptr;
    }
}

bool MySqlConnection::inTransaction() const {
    if (!connected()) {
        return false;
    }
    unsigned int status = 0;
    mariadb_get_infov(mysql_, MARIADB_CONNECTION_SERVER_STATUS, &status);
    return (status & SERVER_STATUS_IN_TRANS) != 0;
}

bool MySqlConnection::startTransaction() {
    return run("START TRANSACTION");
}

bool MySqlConnection::commit() {
    return run("COMMIT");
}

bool MySqlConnection::rollback() {
    return run("ROLLBACK");
}

bool MySqlConnection::run(std::string_view sql) {
    if (!connected()) {
        return fail(kNotConnected);
    }
    endStream();
    if (mysql_real_query(mysql_, sql.data(), sql.size()) != 0) {
        return fail();
    }
    // A statement that returned rows anyway leaves nothing pending.
    if (MYSQL_RES* rows = mysql_store_result(mysql_)) {
        mysql_free_result(rows);
    }
    return true;
}

// A Galera node that is not part of the cluster's primary component
// answers, but refuses every statement (1047): it is no server to work on.
// A server without Galera (or with it switched off) is always ready. The
// look is made without causal reads (wsrep_sync_wait, which a cluster's
// administrator may set for every session): on a node cut off from the
// others they would wait for the cluster and fail on a lock time-out.
bool MySqlConnection::serverReady() {
    if (!run("SET @orvax_sync_wait = @@SESSION.wsrep_sync_wait, SESSION wsrep_sync_wait = 0")) {
        // A server without the variable has no Galera.
        return connected() && lastErrorCode_ == ER_UNKNOWN_SYSTEM_VARIABLE;
    }
    std::string galera;
    std::string ready;
    const bool looked =
        showValue("SHOW GLOBAL VARIABLES LIKE 'wsrep_on'", galera) &&
        (galera != "ON" || showValue("SHOW GLOBAL STATUS LIKE 'wsrep_ready'", ready));
    if (!looked || !run("SET SESSION wsrep_sync_wait = @orvax_sync_wait")) {
        return false;
    }
    return galera != "ON" || ready == "ON" ||
           fail(1047, "Il server non fa parte del cluster (wsrep_ready OFF)");
}

// The value of a SHOW statement's first row ("" without one).
bool MySqlConnection::showValue(std::string_view sql, std::string& value) {
    if (!connected()) {
        return fail(kNotConnected);
    }
    endStream();
    if (mysql_real_query(mysql_, sql.data(), sql.size()) != 0) {
        return fail();
    }
    MYSQL_RES* rows = mysql_store_result(mysql_);
    MYSQL_ROW row = rows != nullptr ? mysql_fetch_row(rows) : nullptr;
    value = row != nullptr && row[1] != nullptr ? row[1] : "";
    if (rows != nullptr) {
        mysql_free_result(rows);
    }
    return true;
}

std::string MySqlConnection::escape(std::string_view value) const {
    std::string escaped(value.size() * 2 + 1, '\0');
    size_t length = 0;
    if (connected()) {
        length = mysql_real_escape_string(mysql_, escaped.data(), value.data(), value.size());
    } else {
        // The server's defaults: backslash escapes on.
        for (char c : value) {
            if (c == '\'' || c == '\\') {
                escaped[length++] = '\\';
            } else if (c == '\0') {
                escaped[length++] = '\\';
                c = '0';
            }
            escaped[length++] = c;
        }
    }
    escaped.resize(length);
    return escaped;
}

bool MySqlConnection::limitStatementTime(int seconds) {
    seconds = seconds > 0 ? seconds : 0;
    if (seconds == statementTime_ || !statementTimeKnown_) {
        return true;
    }
    if (!connected()) {
        return fail(kNotConnected);
    }
    endStream();
    // MariaDB's limit, else MySQL's (for queries only); a server with
    // neither relies on the read time-out alone.
    const std::string settings[] = {
        "SET SESSION max_statement_time=" + std::to_string(seconds),
        "SET SESSION max_execution_time=" + std::to_string(seconds * 1000),
    };
    for (const std::string& setting : settings) {
        if (mysql_real_query(mysql_, setting.data(), setting.size()) == 0) {
            statementTime_ = seconds;
            return true;
        }
        if (mysql_errno(mysql_) != ER_UNKNOWN_SYSTEM_VARIABLE) {
            return fail();
        }
    }
    statementTimeKnown_ = false;
    return true;
}

void MySqlConnection::holdForStream(MySqlStream* stream) {
    if (stream_ != stream) {
        endStream();
    }
    stream_ = stream;
}

void MySqlConnection::releaseStream(MySqlStream* stream) {
    if (stream_ == stream) {
        stream_ = nullptr;
    }
}

void MySqlConnection::endStream() {
    if (MySqlStream* stream = stream_) {
        stream_ = nullptr;
        stream->interrupt();
    }
}

bool MySqlConnection::fail() {
    if (!connected()) {
        return fail(kNotConnected);
    }
    return fail(mysql_errno(mysql_), mysql_error(mysql_));
}

bool MySqlConnection::fail(unsigned int code, const std::string& message) {
    std::string text =
        message.empty() ? "Errore " + std::to_string(code) + " del database" : message;
    // Only an open connection can be lost; a refused one keeps its message.
    if (meansServerGone(code) && established_) {
        text = std::string(kServerGone) + "\r\n(" + text + ")";
        close();
    } else if (const std::string why = explanation(code, text); !why.empty()) {
        text = why + "\r\n(" + text + ")";
    }
    fail(text);
    lastErrorCode_ = code;
    return false;
}

bool MySqlConnection::fail(const std::string& message) {
    lastError_ = message;
    lastErrorCode_ = 0;
    removePassword(lastError_, password_);
    return false;
}
