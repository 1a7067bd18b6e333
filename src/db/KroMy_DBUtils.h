// KroMy_DBUtils is the database gateway over MySQL (MariaDB Connector/C): it
// owns the connection, its data sets (KroMy_Query) and the connection string.
// The program makes one, with five data sets plus the utility one, all
// queries:
//
//   KroMy_DBUtils db(box, 5, 0);
//
// connect(true) copies the connection string into the connection: server
// ("Data Source"), port (3306 when 0), database ("Initial Catalog"), user,
// password, connection time-out, and the command time-out of every data set;
// a failure throws std::runtime_error with the server's message, which never
// contains the password. The connection string's SslMode, SslCa, SslCert and
// SslKey choose the encryption; a value the gateway cannot use (an unknown
// mode, a missing file, a mode that needs a CA without one) throws before
// anything is sent, and a failed encrypted connection throws a message that
// names the mode.
#pragma once

#include <memory>

#include <functional>
#include <string>
#include <vector>

#include "db/KroCnnString.h"
#include "db/KroDBUtils.h"

class MySqlConnection;

class KroMy_DBUtils : public KroDBUtils {
public:
    static constexpr int kMySqlDatabase = 3;

    KroMy_DBUtils(ModalMessageBox& box, int n, uint32_t tableMask, Env* env = Env::Default());
    ~KroMy_DBUtils() override;

    bool loginPrompt() const override;
    void setLoginPrompt(bool prompt) override;
    std::string databaseName() const override;
    void setDatabaseName(const std::string& name) override;
    void connect(bool open) override;
    MySqlDataSet* queryObject(int index) const override;
    // The component is used, not owned, and put on the connection.
    void replaceQueryObject(int index, MySqlDataSet* component) override;
    bool inTransaction() const override;
    void createDataSets(int n) override;
    bool prepare(const std::string& sql, int mode, bool showErrors, int index,
                 bool transactional) override;
    bool execute(int index) override;
    unsigned int lastErrorCode() const override { return lastErrorCode_; }
    std::string lastErrorText() const override { return lastErrorText_; }
    bool startTransaction() override;
    bool commit() override;
    bool rollback() override;
    bool recreateDataSet(int index) override;
    std::string escapeLiteral(std::string_view value) const override;

    MySqlConnection& connection() { return *connection_; }
    // For the monitor: whether the open connection is encrypted, and how.
    std::string securityText() const;
    bool connected() const override;
    // Connected by connect(true), then closed by the server (time-out,
    // restart, network); true until connect() is called again.
    bool connectionLost() const override;

    // The server of the open connection as the connection string names it,
    // "host:port" ("" before any).
    std::string serverInUse() const;
    // The server itself, "hostname:port" as it names itself: behind a load
    // balancer one address of the connection string reaches several.
    const std::string& serverIdentity() const { return identity_; }
    // Whether the connection string names servers to fail over to.
    bool hasFailoverServers() const { return servers_.size() > 1; }
    // Once connected, a connection lost in the middle of a step is made
    // again by the program itself (see reconnect).
    bool reconnectsBySelf() const override { return !servers_.empty(); }
    // After the connection was lost: connects to the next server of the
    // connection string that answers, each tried once (the one lost last,
    // which is the only one without failover servers: a load balancer's
    // address, or a server that closed an idle connection), and tells the
    // notice which server was left and which reached. False when none
    // answers. A statement run outside a unit of several (KroTransaction)
    // that fails because its server went is run once more there by the
    // gateway itself.
    bool reconnect() override;
    void setReconnectNotice(std::function<void(const std::string&)> notice) {
        notice_ = std::move(notice);
    }

private:
    std::unique_ptr<KroQueryBase> makeDataSet(int index) const;
    void openFirstServer(const KroCnnString& cns, const std::string& server);
    bool openServer(size_t index);
    std::string serverName(size_t index) const;
    bool executeOnce(KroQueryBase& dataSet, int index, bool show);
    int commandTimeout() const;
    // Hands the connection string's encryption keys to the connection;
    // throws the operator's message for a value it cannot use.
    void applyTls(const KroCnnString& cns);
    // Shows the connection's failure when asked; false.
    bool connectionFailed(bool show);

    std::unique_ptr<MySqlConnection> connection_;
    unsigned int lastErrorCode_ = 0;
    std::string lastErrorText_;
    std::vector<KroCnnString::Server> servers_;  // Data Source, then the failover servers
    size_t current_ = 0;
    std::string identity_;
    std::function<void(const std::string&)> notice_;
};
