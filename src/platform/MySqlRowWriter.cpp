/*
 * Writes an edited result row back to its MySQL table as one UPDATE. write gathers the changed
 * columns that are not expressions and refuses the edit when they come from more than one table.
 * It then gets that table's primary key through primaryKey, which caches keys in keys_ by
 * lower-cased "database.table". Next, rowFinders picks the result columns that pick out the row.
 * SET takes values from current and WHERE takes them from original, compared with <=>. Every
 * failure returns false with a message in error.
 */
#include "platform/MySqlRowWriter.h"

#include <strings.h>

#include <algorithm>

#include "platform/MySqlConnection.h"
#include "platform/MySqlStatement.h"

namespace {

// The size test is needed because strncasecmp looks at only a.size() bytes, so "db" against "dbx"
// would otherwise compare equal.
bool sameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// Two columns share a table when both their database and origin table names match, ignoring case.
bool sameTable(const MySqlColumn& a, const MySqlColumn& b) {
    return sameText(a.database, b.database) && sameText(a.originTable, b.originTable);
}

// Wraps the name in backticks and doubles each backtick inside it, so a`b becomes `a``b`.
std::string quoteName(const std::string& name) {
    std::string quoted = "`";
    for (char c : name) {
        quoted += c;
        if (c == '`') {
            quoted += '`';
        }
    }
    return quoted + "`";
}

// Gives `db`.`t`, or just `t` when the column carries no database name.
std::string tableName(const MySqlColumn& column) {
    const std::string table = quoteName(column.originTable);
    return column.database.empty() ? table : quoteName(column.database) + "." + table;
}

// Lower-cases ASCII only, with no locale, so the cache key for one table is the same on every
// machine; other bytes pass unchanged.
std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return text;
}

// An empty MySqlValue becomes the bare word NULL, and any other value becomes connection-escaped
// text in single quotes.
std::string literal(const MySqlConnection& connection, const MySqlValue& value) {
    // Chars, not "'": GCC 12 at -O3 reports a false -Wrestrict inside
    // libstdc++ for a string literal put before a temporary string.
    return value ? '\'' + connection.escape(*value) + '\'' : std::string("NULL");
}

// The columns of the result that find the row: the whole primary key, or
// every column of the table when the result lacks part of the key.
std::vector<size_t> rowFinders(const std::vector<MySqlColumn>& columns, const MySqlColumn& table,
                               const std::vector<std::string>& key, bool& byKey) {
    std::vector<size_t> finders;
    // A table with no PRIMARY key gives an empty key, which leaves byKey false and goes straight
    // to the all-columns fallback.
    byKey = !key.empty();
    for (const std::string& part : key) {
        const auto found = std::find_if(columns.begin(), columns.end(), [&](const MySqlColumn& c) {
            // A key part counts only when the result has a non-expression column of the same table
            // with that origin name; the first such column wins.
            return !c.isExpression() && sameTable(c, table) && sameText(c.originName, part);
        });
        if (found == columns.end()) {
            // One missing part drops the key altogether, because a WHERE on a partial key could
            // match several rows.
            byKey = false;
            break;
        }
        finders.push_back(static_cast<size_t>(found - columns.begin()));
    }
    if (!byKey) {
        // Drops the indices of the key parts found before the missing one.
        finders.clear();
        for (size_t i = 0; i < columns.size(); ++i) {
            if (!columns[i].isExpression() && sameTable(columns[i], table)) {
                finders.push_back(i);
            }
        }
    }
    return finders;
}

}  // namespace

// Order: choose the columns to write, get the key, choose the finders, then build and run the
// UPDATE. The vectors changed, original and current are indexed like columns.
bool MySqlRowWriter::write(MySqlConnection& connection, const std::vector<MySqlColumn>& columns,
                           const MySqlRow& original, const MySqlRow& current,
                           const std::vector<bool>& changed, std::string& error) {
    std::vector<size_t> written;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (changed[i] && !columns[i].isExpression()) {
            // Each changed column is checked against the first written one, so a single mismatch
            // rejects the whole edit before anything is sent.
            if (!written.empty() && !sameTable(columns[i], columns[written.front()])) {
                error =
                    "Le colonne modificate appartengono a tabelle diverse: modifica non salvata";
                return false;
            }
            written.push_back(i);
        }
    }
    // With no storable change nothing is sent, and that counts as success.
    if (written.empty()) {
        return true;
    }
    const MySqlColumn& table = columns[written.front()];
    std::vector<std::string> key;
    if (!primaryKey(connection, table, key, error)) {
        return false;
    }
    bool byKey = false;
    const std::vector<size_t> finders = rowFinders(columns, table, key, byKey);

    // Example: key id=1 and column name changed from a to b give UPDATE `db`.`t` SET `name`='b'
    // WHERE `id` <=> '1'.
    std::string sql = "UPDATE " + tableName(table) + " SET ";
    for (size_t i : written) {
        sql += (i == written.front() ? "" : ", ") + quoteName(columns[i].originName) + "=" +
               literal(connection, current[i]);
    }
    sql += " WHERE ";
    for (size_t i : finders) {
        // <=> is MySQL's NULL-safe equality, so an original NULL matches a stored NULL, where =
        // would match no row.
        sql += (i == finders.front() ? "" : " AND ") + quoteName(columns[i].originName) + " <=> " +
               literal(connection, original[i]);
    }
    // When every column of the table is used to find the row, identical rows may exist, so LIMIT 1
    // changes at most one of them.
    if (!byKey) {
        sql += " LIMIT 1";
    }
    MySqlResult result;
    if (!MySqlStatement(sql).run(connection, {}, result)) {
        error = connection.lastError();
        return false;
    }
    // The test counts matched rows, not changed ones, so writing values equal to the stored ones
    // still succeeds. Zero means no row still holds the original values.
    if (result.rowsMatched == 0) {
        error = "La riga da aggiornare non si trova più nella tabella " + table.originTable +
                ": modifica non salvata";
        return false;
    }
    return true;
}

// Answers from keys_ when it can. Otherwise it runs SHOW KEYS for the PRIMARY index and caches the
// list of key column names.
bool MySqlRowWriter::primaryKey(MySqlConnection& connection, const MySqlColumn& table,
                                std::vector<std::string>& key, std::string& error) {
    // The id is lower-cased so that spellings of one table differing only in case share one cache
    // entry.
    const std::string id = lowerCase(table.database + "." + table.originTable);
    if (const auto known = keys_.find(id); known != keys_.end()) {
        key = known->second;
        return true;
    }
    MySqlResult result;
    const std::string sql = "SHOW KEYS FROM " + tableName(table) + " WHERE Key_name='PRIMARY'";
    if (!MySqlStatement(sql).run(connection, {}, result)) {
        error = connection.lastError();
        return false;
    }
    // Column_name is looked up by name, not by its position in the result.
    const auto name = std::find_if(result.columns.begin(), result.columns.end(),
                                   [](const MySqlColumn& c) { return c.name == "Column_name"; });
    key.clear();
    // When the result has no Column_name column, key stays empty and is cached that way, so the
    // table is treated as having no key.
    if (name != result.columns.end()) {
        const size_t at = static_cast<size_t>(name - result.columns.begin());
        for (const MySqlRow& row : result.rows) {
            // A NULL cell becomes an empty name.
            key.push_back(row[at].value_or(""));
        }
    }
    // An empty key is cached too, so a keyless table is queried only once.
    keys_[id] = key;
    return true;
}
