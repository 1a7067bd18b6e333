// ProgramRun starts a Windows program as an operator's script does, its
// standard output and standard error redirected to files, and waits for
// its end:
//
//   const ProgramRun run(L"ExportOrvaxBatch.exe --version", dir.file("out.txt"));
//   EXPECT_EQ(run.exitCode, 0);
//   EXPECT_EQ(run.out, "ExportOrvaxBatch 1.0.0\r\n");
#pragma once

#include <windows.h>

#include <string>

#include "core/Text.h"
#include "support/TempDir.h"

struct ProgramRun {
    // Runs the command line; out and err are the files' bytes afterwards
    // (outFile + ".err" holds standard error). exitCode is -1 when the
    // program could not be started.
    ProgramRun(std::wstring commandLine, const std::string& outFile) {
        const HANDLE output = inheritable(outFile);
        const HANDLE error = inheritable(outFile + ".err");
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = INVALID_HANDLE_VALUE;
        startup.hStdOutput = output;
        startup.hStdError = error;
        PROCESS_INFORMATION process{};
        if (::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                             nullptr, &startup, &process)) {
            ::WaitForSingleObject(process.hProcess, INFINITE);
            DWORD code = 0;
            ::GetExitCodeProcess(process.hProcess, &code);
            exitCode = static_cast<int>(code);
            ::CloseHandle(process.hThread);
            ::CloseHandle(process.hProcess);
        }
        ::CloseHandle(output);
        ::CloseHandle(error);
        out = readBytes(outFile);
        err = readBytes(outFile + ".err");
    }

    int exitCode = -1;
    std::string out;
    std::string err;

private:
    static HANDLE inheritable(const std::string& path) {
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        const std::u16string name = text::toWide(path);
        return ::CreateFileW(reinterpret_cast<const wchar_t*>(name.c_str()), GENERIC_WRITE,
                             FILE_SHARE_READ, &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                             nullptr);
    }
};
