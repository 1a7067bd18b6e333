// Utf8Console makes a console show the batch program's output, which is
// UTF-8 everywhere: a terminal's encoding on Linux, and the bytes of a file
// or pipe the output is redirected to on either system. A Windows console
// would read those bytes in its own code page (850 on an Italian
// workstation) and show "Ã¨" for "è": for the program's life, standard
// output and standard error that are a console are written as UTF-16 with
// WriteConsoleW, which every console shows right whatever its code page.
// Redirected output is left as it is: UTF-8, lines ended by CR LF (the C
// runtime's text mode) on Windows. On POSIX nothing changes.
//
//   int main(int argc, char** argv) {
//       const Utf8Console console;   // before the first line is printed
//       ... std::cout << utf8Text << std::endl; ...
//   }
#pragma once

#include <memory>

class Utf8Console {
public:
    Utf8Console();
    ~Utf8Console();
    Utf8Console(const Utf8Console&) = delete;
    Utf8Console& operator=(const Utf8Console&) = delete;

    // True when standard output is a console (neither a file nor a pipe).
    static bool outputIsConsole();

private:
    // What the console streams were before, put back at the end (Windows).
    struct Redirection;
    std::unique_ptr<Redirection> redirection_;
};
