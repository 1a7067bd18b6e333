/*
 * Reads the server's version text and its lower_case_table_names value with one query through the
 * utility data set, then judges each with a static check that returns an operator message or an
 * empty text. The case setting is judged only when the version passes, so problem_ holds at most
 * one message. When the look-up fails or finds no row, run returns false with problem_ empty.
 */
#include "db/KroServerCheck.h"

#include <charconv>

#include "db/KroDBUtils.h"
#include "db/KroQueryBase.h"
#include "db/KroTableCatalog.h"
#include "platform/MySqlDataSet.h"
#include "platform/MySqlField.h"

namespace {

struct Release {
    int major = 0;
    int minor = 0;
};

// "10.11.6-MariaDB-log" -> 10, 11; false when it does not begin so.
bool readRelease(std::string_view text, Release* release) {
    const char* end = text.data() + text.size();
    // from_chars stops at the first non-digit, so "10.11.6-MariaDB" gives major 10 with dot on the
    // '.'.
    auto [dot, error] = std::from_chars(text.data(), end, release->major);
    if (error != std::errc() || dot == end || *dot != '.') {
        return false;
    }
    auto [rest, minorError] = std::from_chars(dot + 1, end, release->minor);
    return minorError == std::errc() && rest != dot + 1;
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

}  // namespace

bool KroServerCheck::run() {
    problem_.clear();
    const bool ran =
        dbUtils_.run(KroTableCatalog::kServerSettings, KroQueryBase::kOpen, true, -1, true);
    MySqlDataSet* settings = dbUtils_.utilityDataSet();
    // Each of these exits leaves problem_ as cleared above.
    if (!ran || settings == nullptr || !settings->active() || settings->eof()) {
        return false;
    }
    problem_ = versionProblem(settings->fieldByName("Versione").asString());
    if (problem_.empty()) {
        problem_ = caseProblem(settings->fieldByName("NomiTabelle").asString());
    }
    settings->close();
    return problem_.empty();
}

std::string KroServerCheck::versionProblem(std::string_view version) {
    // MariaDB before 11 may announce itself as "5.5.5-10.x".
    std::string_view release = version;
    // "5.5.5-10.6.12-MariaDB" becomes "10.6.12-MariaDB", so the real release is compared.
    if (release.starts_with("5.5.5-")) {
        release.remove_prefix(6);
    }
    // Tested on the whole text, as the stripped release still holds the name.
    const bool mariaDb = contains(version, "MariaDB") || contains(version, "mariadb");
    Release found;
    const Release needed = mariaDb ? Release{10, 2} : Release{8, 0};
    // A text that cannot be read counts as too old; "10.1.48-MariaDB" has major 10 equal to the
    // needed one but minor 1 below 2, so it is refused.
    const bool recent = readRelease(release, &found) &&
                        (found.major > needed.major ||
                         (found.major == needed.major && found.minor >= needed.minor));
    if (recent) {
        return std::string();
    }
    return "Versione del server di database non adatta: " + std::string(version) +
           "\r\nServe MariaDB 10.2 o MySQL 8.0 (o una versione successiva): impossibile "
           "continuare";
}

std::string KroServerCheck::caseProblem(std::string_view lowerCaseTableNames) {
    // Only the exact texts "1" and "2" pass; "0" or an empty value gets the message.
    if (lowerCaseTableNames == "1" || lowerCaseTableNames == "2") {
        return std::string();
    }
    return "Il server di database distingue maiuscole e minuscole nei nomi delle tabelle "
           "(lower_case_table_names=" +
           std::string(lowerCaseTableNames) +
           ").\r\nServe lower_case_table_names=1 nella configurazione del server: impossibile "
           "continuare";
}
