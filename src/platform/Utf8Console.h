// Utf8Console makes a console show the batch program's output, which is
// UTF-8 everywhere (a terminal's encoding on Linux, the same bytes in a file
// the output is redirected to). On Windows a console shows bytes in its
// output code page, the OEM one (850 on an Italian workstation) unless told
// otherwise: for the program's life, a console's output code page is UTF-8
// (65001) and the one it had comes back when the program ends. Output
// redirected to a file or a pipe is left as it is: UTF-8 bytes, lines ended
// by CR LF (the C runtime's text mode) on Windows. On POSIX nothing changes.
//
//   int main(int argc, char** argv) {
//       Utf8Console console;   // before the first line is printed
//       ...
//   }
#pragma once

class Utf8Console {
public:
    Utf8Console();
    ~Utf8Console();
    Utf8Console(const Utf8Console&) = delete;
    Utf8Console& operator=(const Utf8Console&) = delete;

    // True when standard output is a console (neither a file nor a pipe).
    static bool outputIsConsole();

private:
    // The console's output code page before; 0 when it was not changed.
    unsigned int previous_ = 0;
};
