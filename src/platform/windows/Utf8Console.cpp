/*
 * Routes std::cout and std::cerr, when each is attached to a console, through a stream buffer that
 * turns UTF-8 bytes into UTF-16 and writes them with WriteConsoleW, so text does not depend on the
 * console code page. Utf8Console builds one Redirected per console stream and keeps them in its
 * Redirection. Each Redirected swaps its stream's buffer in when built, and flushes and restores
 * the previous buffer when destroyed. ConsoleBuffer gathers bytes in pending_ and converts them at
 * each line end and each sync, holding back a UTF-8 sequence whose last bytes have not arrived
 * yet.
 */
#include "platform/Utf8Console.h"

#include <windows.h>

#include <cstring>
#include <iostream>
#include <streambuf>
#include <string>

namespace {

// GetConsoleMode fails for a handle to a file or a pipe, so redirected output keeps its normal
// byte stream.
bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return ::GetConsoleMode(handle, &mode) != 0;
}

// The length of text without a UTF-8 sequence cut at its end, which waits
// for the bytes that complete it.
size_t completeLength(const std::string& text) {
    size_t start = text.size();
    // Steps back over continuation bytes to find the lead byte of the last sequence. For the bytes
    // 'a', 0xE2, 0x82, start stops at 2; the lead 0xE2 needs 3 bytes but only 2 are there, so the
    // result is 1 and the two bytes wait.
    while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) {
        --start;
    }
    // With no lead byte in view there is nothing to wait for, so everything is written.
    if (start == 0) {
        return text.size();
    }
    const unsigned char lead = static_cast<unsigned char>(text[start - 1]);
    // An ASCII byte or a stray byte counts as a sequence of one and is always complete.
    const size_t needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return text.size() - (start - 1) >= needed ? text.size() : start - 1;
}

// A stream buffer that writes UTF-8 text to a console as UTF-16, a line at
// a time (and at every flush).
class ConsoleBuffer : public std::streambuf {
public:
    explicit ConsoleBuffer(HANDLE console) : console_(console) {}
    ~ConsoleBuffer() override { sync(); }

protected:
    // No put area is ever set, so each single character put into the stream arrives here. An eof
    // argument carries no byte; not_eof reports success either way.
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            const char byte = traits_type::to_char_type(c);
            xsputn(&byte, 1);
        }
        return traits_type::not_eof(c);
    }

    std::streamsize xsputn(const char* bytes, std::streamsize count) override {
        pending_.append(bytes, static_cast<size_t>(count));
        // A line end triggers conversion; other bytes wait in pending_ until one arrives or the
        // stream is flushed.
        if (std::memchr(bytes, '\n', static_cast<size_t>(count)) != nullptr) {
            sync();
        }
        return count;
    }

    int sync() override {
        // Nothing complete yet: success is returned and the partial sequence stays in pending_.
        const size_t length = completeLength(pending_);
        if (length == 0) {
            return 0;
        }
        const int size = static_cast<int>(length);
        // The first call measures the UTF-16 length and the second fills the string of that size.
        const int wide = ::MultiByteToWideChar(CP_UTF8, 0, pending_.data(), size, nullptr, 0);
        std::wstring text(static_cast<size_t>(wide), L'\0');
        ::MultiByteToWideChar(CP_UTF8, 0, pending_.data(), size, text.data(), wide);
        DWORD written = 0;
        const bool ok = ::WriteConsoleW(console_, text.data(), static_cast<DWORD>(text.size()),
                                        &written, nullptr) != 0;
        // The converted bytes leave pending_ even when the write fails; the -1 tells the stream
        // the sync failed.
        pending_.erase(0, length);
        return ok ? 0 : -1;
    }

private:
    HANDLE console_;
    std::string pending_;
};

// One standard stream sent to its console for a while.
class Redirected {
public:
    Redirected(std::ostream& stream, HANDLE console)
        : stream_(stream), buffer_(console), previous_(stream.rdbuf(&buffer_)) {}
    ~Redirected() {
        // The flush runs ConsoleBuffer::sync while it is still installed, so pending text reaches
        // the console before the old buffer comes back.
        stream_.flush();
        stream_.rdbuf(previous_);
    }
    // A copy would own a second buffer while the stream still pointed at the first, so copying is
    // removed.
    Redirected(const Redirected&) = delete;
    Redirected& operator=(const Redirected&) = delete;

private:
    std::ostream& stream_;
    ConsoleBuffer buffer_;
    std::streambuf* previous_;
};

}  // namespace

// Either pointer stays null when its stream is not a console.
struct Utf8Console::Redirection {
    std::unique_ptr<Redirected> out;
    std::unique_ptr<Redirected> err;
};

Utf8Console::Utf8Console() : redirection_(std::make_unique<Redirection>()) {
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
    if (isConsole(out)) {
        // Bytes already in the old cout buffer go out before the swap, keeping output in order.
        std::cout.flush();
        redirection_->out = std::make_unique<Redirected>(std::cout, out);
    }
    if (isConsole(err)) {
        redirection_->err = std::make_unique<Redirected>(std::cerr, err);
    }
}

Utf8Console::~Utf8Console() = default;

// Asks the handle anew on each call rather than looking at whether a redirection was made.
bool Utf8Console::outputIsConsole() {
    return isConsole(::GetStdHandle(STD_OUTPUT_HANDLE));
}
