/*
 * Reads a connection-string file into values_, one slot per Key; kKeys lists the key texts in the
 * same order, so a key's index in kKeys is its slot. load() opens the file through KroFile, clears
 * the earlier values, cuts each line at ';' and hands each entry to readEntry(), which matches it
 * through keyOf(). After the read, load() fills the time-out defaults and caches the port.
 * failoverServers() parses its key's value on each call, using the cached port as the default.
 */
#include "db/KroCnnString.h"

#include <strings.h>

#include <charconv>
#include <stdexcept>

#include "core/Text.h"
#include "platform/ModalMessageBox.h"
#include "records/KroFile.h"

namespace {

// The order must match the Key enum; keyOf() returns an index into this table, and values_ uses
// the same index.
constexpr const char* kKeys[KroCnnString::kKeyCount] = {
    "Provider",
    "Password",
    "Persist Security Info",
    "User ID",
    "Initial Catalog",
    "Data Source",
    "Driver",
    "Option",
    "Connection Timeout",
    "Command Timeout",
    "Db Type",
    "Port",
    "SslMode",
    "SslCa",
    "SslCert",
    "SslKey",
    "Failover Servers",
};

// The port given to a failover server when neither the entry nor "Port" gives one.
constexpr int kStandardPort = 3306;

// Lines of at most 100 + 2 characters.
constexpr int kLineLength = 100;

// The index of the key the entry begins with, -1 when none.
int keyOf(std::string_view entry) {
    // The first key in table order wins. The comparison covers the shorter of key and entry:
    // "Port=3307" fails against "Provider" over 8 characters and matches "Port" over 4.
    for (int index = 0; index < KroCnnString::kKeyCount; ++index) {
        const std::string_view key = kKeys[index];
        const size_t length = std::min(key.size(), entry.size());
        if (strncasecmp(entry.data(), key.data(), length) == 0) {
            return index;
        }
    }
    return -1;
}

std::string trimmedText(const std::string& text) {
    // Strips only ' '; an all-blank text gives an empty string.
    const size_t first = text.find_first_not_of(' ');
    const size_t last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// Digits, then blanks at most (values keep their trailing blanks).
int decimalValue(const std::u16string& value) {
    const std::string text = text::toNarrow(value);
    int number = 0;
    // from_chars rejects leading blanks and a '+' and fails on values outside int. Any of these
    // gives 0, as does an empty value.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end == text.data()) {
        return 0;
    }
    // After the digits only blanks may follow: "3307  " gives 3307, "33a" gives 0.
    for (const char* rest = end; rest != text.data() + text.size(); ++rest) {
        if (*rest != ' ') {
            return 0;
        }
    }
    return number;
}

}  // namespace

KroCnnString::KroCnnString(ModalMessageBox& box, Env* env)
    : box_(box), env_(env != nullptr ? env : Env::Default()) {}

bool KroCnnString::load(const std::string& path) {
    // Cleared first, so a load whose file cannot be opened leaves isLoaded_ false but keeps the
    // earlier values, because they are cleared only after the open succeeds.
    isLoaded_ = false;
    KroFile file(false, env_);
    file.setRecordLength(kLineLength);
    file.setMode(KroFile::kReadOnly);
    file.setFileName(path);
    try {
        file.openOrThrow(true);
    } catch (const std::runtime_error& error) {
        box_.show(text::toWide(error.what()), u"Errore!",
                  ModalMessageBox::kIconError | ModalMessageBox::kOk);
        return false;
    }
    // A value the file no longer gives must not survive from an earlier load.
    values_.fill(std::u16string());
    // readLine returns the line's length, and a negative value at the end of the file.
    for (int length = file.readLine(0, true); length >= 0; length = file.readLine(0, true)) {
        std::string_view line(file.buffer(), static_cast<size_t>(length));
        while (!line.empty()) {
            // find gives npos when there is no ';', and min turns that into the line's length; an
            // empty entry such as one between ";;" is skipped.
            const size_t end = std::min(line.find(';'), line.size());
            if (end > 0) {
                readEntry(line.substr(0, end));
            }
            // Steps past the ';', clamped so that the last entry empties the line and ends the
            // loop.
            line.remove_prefix(std::min(end + 1, line.size()));
        }
    }
    file.close();
    // The defaults also replace an entry that was present but empty.
    if (values_[kCommandTimeout].empty()) {
        values_[kCommandTimeout] = u"300";
    }
    if (values_[kConnectionTimeout].empty()) {
        values_[kConnectionTimeout] = u"10";
    }
    // Cached once per load; port() and failoverServers() read this copy.
    port_ = decimalValue(values_[kPort]);
    isLoaded_ = true;
    return true;
}

bool KroCnnString::loadW(const std::u16string& path) {
    return load(text::toNarrow(path));
}

// Drops the key and exactly one character after it, then leading blanks; trailing blanks stay.
// "User ID=bob" gives "bob", but "User ID = bob" gives "= bob".
void KroCnnString::readEntry(std::string_view entry) {
    const int index = keyOf(entry);
    if (index < 0) {
        return;
    }
    // The key, one separator character, then blanks.
    const size_t skipped = std::string_view(kKeys[index]).size() + 1;
    // An entry no longer than the key plus its separator gives an empty value.
    std::string_view value = entry.size() > skipped ? entry.substr(skipped) : std::string_view();
    while (!value.empty() && value.front() == ' ') {
        value.remove_prefix(1);
    }
    values_[static_cast<size_t>(index)] = text::toWide(value);
}

const std::u16string& KroCnnString::value(int index) const {
    // A static empty string lets an out-of-range index still return a valid reference.
    static const std::u16string none;
    return index >= 0 && index < kKeyCount ? values_[static_cast<size_t>(index)] : none;
}

const char* KroCnnString::keyName(int index) {
    return index >= 0 && index < kKeyCount ? kKeys[index] : nullptr;
}

// "host[:port],host[:port]": blanks around the parts are dropped, an empty
// part skipped; a port that is not a number of 1 to 65535 leaves the text
// after the last colon as part of the host (the server then refuses it).
std::vector<KroCnnString::Server> KroCnnString::failoverServers() const {
    std::vector<Server> servers;
    const std::string list = text::toNarrow(values_[kFailoverServers]);
    size_t start = 0;
    // "<=" lets a list that ends with a comma, or an empty list, end on one empty part that is
    // skipped. For example, "db1:3307, db2" with no "Port" gives db1 on 3307 and db2 on 3306.
    while (start <= list.size()) {
        const size_t comma = std::min(list.find(',', start), list.size());
        const std::string part = trimmedText(list.substr(start, comma - start));
        start = comma + 1;
        if (part.empty()) {
            continue;
        }
        Server server{part, port_ != 0 ? port_ : kStandardPort};
        const size_t colon = part.rfind(':');
        int port = 0;
        const char* end = part.data() + part.size();
        // "colon > 0" keeps a part such as ":3307" whole as the host. The port must use every
        // character after the colon, so "db1:abc" stays the host and keeps the default port.
        if (colon != std::string::npos && colon > 0 &&
            std::from_chars(part.data() + colon + 1, end, port).ptr == end && port > 0 &&
            port <= 65535) {
            server.host = trimmedText(part.substr(0, colon));
            server.port = port;
        }
        servers.push_back(server);
    }
    return servers;
}
