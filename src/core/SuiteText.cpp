/*
 * Locale-free text helpers over string views. They read a signed decimal capped at kDecimalLimit,
 * compare and upper-case ASCII letters only, and strip blanks. They also cut fixed-position fields
 * out of records and format numbers with at least two digits.
 */
#include "core/SuiteText.h"

#include <cstdio>

namespace suitetext {

namespace {

bool isWhiteSpace(char c) {
    // Covers the blank plus tab, line feed, vertical tab, form feed and carriage return, the range
    // from '\t' to '\r'.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

// Skips leading white space, takes one optional sign, then reads digits up to the first non-digit;
// text with no digits gives 0. For example, "  -42x" gives -42.
int64_t readDecimal(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && isWhiteSpace(text[at])) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    int64_t value = 0;
    for (; at < text.size() && isDigit(text[at]); ++at) {
        // Once the value reaches the limit, further digits are skipped; the step below clamps any
        // overshoot from the last multiplication, so the magnitude never exceeds kDecimalLimit.
        if (value < kDecimalLimit) {
            value = value * 10 + (text[at] - '0');
        }
    }
    if (value > kDecimalLimit) {
        value = kDecimalLimit;
    }
    return negative ? -value : value;
}

// Strings of different length are never equal; only A-Z and a-z are folded to the same case.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

char upperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Strips only ' ' from the end, not tabs; an all-blank text gives an empty string.
std::string withoutTrailingBlanks(std::string_view text) {
    const std::size_t last = text.find_last_not_of(' ');
    return std::string(last == std::string_view::npos ? std::string_view()
                                                      : text.substr(0, last + 1));
}

// An offset at or past the end gives an empty field; substr clips the length, so "ABCDE" at offset
// 3 with length 5 gives "DE".
std::string_view fieldAt(std::string_view text, std::size_t offset, std::size_t length) {
    return offset < text.size() ? text.substr(offset, length) : std::string_view();
}

std::string fieldText(std::string_view text, std::size_t offset, std::size_t length) {
    const std::string_view field = fieldAt(text, offset, length);
    // The field ends at its first NUL; only the blanks before that point are then stripped.
    return withoutTrailingBlanks(field.substr(0, field.find('\0')));
}

std::string trimmed(std::string_view text) {
    // Every byte up to ' ' counts as blank, control characters included, at both ends.
    const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && isBlank(text[first])) {
        ++first;
    }
    while (last > first && isBlank(text[last - 1])) {
        --last;
    }
    return std::string(text.substr(first, last - first));
}

// Written out by hand: a flow file calls it four times a record, and a
// formatted print costs more than the rest of the record.
std::string twoDigits(int64_t value) {
    // The magnitude as unsigned, which also holds the smallest int64_t's.
    uint64_t magnitude =
        value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    // Digits are written from the right end of the buffer; 24 places hold the 20 digits of the
    // largest magnitude plus the pad and the sign.
    char digits[24];
    char* first = digits + sizeof digits;
    do {
        *--first = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    // Pads a single digit with '0' before the sign is added: 7 gives "07", -5 gives "-05", 123
    // stays "123".
    if (digits + sizeof digits - first < 2) {
        *--first = '0';
    }
    if (value < 0) {
        *--first = '-';
    }
    return std::string(first, digits + sizeof digits);
}

}  // namespace suitetext
