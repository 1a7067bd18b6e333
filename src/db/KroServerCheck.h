// KroServerCheck decides, right after connecting and before anything is read
// or changed, whether the vault's server can run the program's statements:
// the connect step refuses a server that cannot, with a message that names
// the setting found and the one needed.
//
//   KroServerCheck check(dbUtils);
//   if (!check.run()) { if (!check.problem().empty()) show(check.problem()); disconnect(); }
//
// The server must be MariaDB 10.2 or MySQL 8.0 or later (the pocket
// assignment uses window functions), and must not tell table names apart by
// letter case (lower_case_table_names 1 or 2): the suite's statements write
// the same table as Orvax, ORVAX and orvax. A look-up that fails has been
// shown by the gateway and leaves problem() empty.
#pragma once

#include <string>
#include <string_view>

class KroDBUtils;

class KroServerCheck {
public:
    explicit KroServerCheck(KroDBUtils& dbUtils) : dbUtils_(dbUtils) {}

    // True when the server is fit; reads its version and settings through
    // the utility data set.
    bool run();
    // Why the server was refused; empty when it was not, or when the
    // look-up itself failed.
    const std::string& problem() const { return problem_; }

    // The operator's message for a server version text ("10.11.6-MariaDB",
    // "8.0.36"); empty when the version is recent enough.
    static std::string versionProblem(std::string_view version);
    // The same for the value of lower_case_table_names.
    static std::string caseProblem(std::string_view lowerCaseTableNames);

private:
    KroDBUtils& dbUtils_;
    std::string problem_;
};
