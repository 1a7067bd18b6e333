// SorterHold opens a file as the document sorter does while it reads a flow
// file: for reading, sharing reading only, so that nobody may write,
// replace, rename or remove the file until the hold ends with the object.
//
//   SorterHold sorter(flowPath);
//   ASSERT_TRUE(sorter.holds());
//   ... the program wants to replace or copy over the file ...
#pragma once

#include <windows.h>

#include <string>

#include "core/Text.h"

class SorterHold {
public:
    explicit SorterHold(const std::string& path) {
        const std::u16string name = text::toWide(path);
        handle_ =
            ::CreateFileW(reinterpret_cast<const wchar_t*>(name.c_str()), GENERIC_READ,
                          FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    ~SorterHold() { release(); }
    SorterHold(const SorterHold&) = delete;
    SorterHold& operator=(const SorterHold&) = delete;

    bool holds() const { return handle_ != INVALID_HANDLE_VALUE; }
    void release() {
        if (holds()) {
            ::CloseHandle(handle_);
            handle_ = INVALID_HANDLE_VALUE;
        }
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};
