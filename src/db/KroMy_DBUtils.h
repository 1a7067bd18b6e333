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

#include "db/KroDBUtils.h"

class KroCnnString;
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
    bool connectionLost() const;

private:
    std::unique_ptr<KroQueryBase> makeDataSet(int index) const;
    int commandTimeout() const;
    // Hands the connection string's encryption keys to the connection;
    // throws the operator's message for a value it cannot use.
    void applyTls(const KroCnnString& cns);
    // Shows the connection's failure when asked; false.
    bool connectionFailed(bool show);

    std::unique_ptr<MySqlConnection> connection_;
    unsigned int lastErrorCode_ = 0;
    std::string lastErrorText_;
};
