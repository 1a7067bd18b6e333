/*
 * Reads and writes the settings file line by line through a KroFile with a fixed record length.
 * load applies each line to the view: up-down keys are clamped into the range of their control,
 * CPY sets the checkbox and PTH sets the folder text. save gathers the page's values in the file's
 * order and writes them through a staged file with a random tag. It reports with a message box
 * when the file cannot be opened or when an I/O error was recorded. readNumber is the lenient
 * parser used for every numeric value.
 */
#include "app/ProgramSettings.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <random>
#include <stdexcept>

#include "app/OutputView.h"
#include "core/Text.h"
#include "records/KroFile.h"

namespace {

constexpr std::string_view kCopyKey = "CPY=";
constexpr std::string_view kFolderKey = "PTH=";
// Every key, including its "=", is four characters long, and sameKey compares only that many.
constexpr size_t kKeyLength = 4;

bool sameKey(std::string_view line, std::string_view key) {
    if (line.size() < kKeyLength) {
        return false;
    }
    for (size_t i = 0; i < kKeyLength; ++i) {
        const auto a = static_cast<unsigned char>(line[i]);
        const auto b = static_cast<unsigned char>(key[i]);
        // Only ASCII letters are folded, so "lst=" matches "LST="; a line shorter than four
        // characters, such as "LS", never matches.
        const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
        if (lower(a) != lower(b)) {
            return false;
        }
    }
    return true;
}

}  // namespace

ProgramSettings::ProgramSettings(OutputView& view, Env* env) : view_(view), env_(env) {}

int ProgramSettings::readNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    bool negative = false;
    // Example: "  -12x" gives -12, and "abc" gives 0 because no digits follow.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Capping at INT_MAX + 1 keeps a long run of digits from overflowing and still lets
        // "-2147483648" reach INT_MIN; "99999999999" stops at 2147483648 and is then clamped to
        // INT_MAX.
        value = std::min<long long>(value * 10 + (text[i] - '0'), 1LL + INT_MAX);
    }
    if (negative) {
        value = -value;
    }
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

bool ProgramSettings::load(const std::string& path) {
    KroFile file(true, env_);
    file.setFileName(path);
    file.setRecordLength(kLineLength);
    file.setMode(KroFile::kReadOnly);
    try {
        file.openOrThrow(true);
    } catch (const std::runtime_error&) {
        return false;  // the page keeps its values
    }
    // readLine gives a negative length at the end of the file; each line is the first length bytes
    // of the file's buffer.
    for (int length = file.readLine(0, true); length >= 0; length = file.readLine(0, true)) {
        applyLine(std::string_view(file.buffer(), static_cast<size_t>(length)));
    }
    file.openOrThrow(false);
    return true;
}

void ProgramSettings::applyLine(std::string_view line) {
    if (line.empty() || line.front() == ';' || line.front() == ' ') {
        return;  // a comment
    }
    // Example: "LST=70" gives the value "70", which is clamped to 64; "FST=" gives an empty value,
    // read as 0 and raised to 1.
    const std::string_view value = line.size() > kKeyLength ? line.substr(kKeyLength) : "";
    // A later line with the same key simply sets the control again, so the last value wins.
    for (const UpDownRange& upDown : kUpDowns) {
        if (sameKey(line, upDown.key)) {
            view_.setPosition(upDown.name,
                              std::clamp(readNumber(value), upDown.minimum, upDown.maximum));
            return;
        }
    }
    if (sameKey(line, kCopyKey)) {
        view_.setChecked("chkCopyPath", readNumber(value) != 0);
    } else if (sameKey(line, kFolderKey)) {
        view_.setText("tbCopyPath", text::toWide(value));
    }
}

std::string ProgramSettings::stagingTag() {
    std::random_device source;
    char tag[16];
    // A random 32-bit value becomes eight hex digits, which fit the buffer with the terminator.
    std::snprintf(tag, sizeof tag, "%08x", source());
    return tag;
}

bool ProgramSettings::save(const std::string& path) {
    KroFile file(true, env_);
    file.setFileName(path);
    file.setRecordLength(kLineLength);
    file.setMode(KroFile::kCreate);
    // A disk that fills up must not cost the settings stored before; two
    // programs of one suite home saving at once each write a staging file
    // of their own, and the file is whole whichever is named last.
    file.setStagedWriting(true);
    file.setStagingTag(stagingTag());
    try {
        file.openOrThrow(true);
    } catch (const std::runtime_error& error) {
        view_.show(text::toWide(error.what()), u"Errore",
                   ModalMessageBox::kIconError | ModalMessageBox::kOk);
        return false;
    }
    // The order is RES, FST and LST as in kUpDowns, then CPY and PTH; load itself does not depend
    // on this order.
    std::string lines[] = {
        std::string(kUpDowns[0].key) + std::to_string(view_.position(kUpDowns[0].name)),
        std::string(kUpDowns[1].key) + std::to_string(view_.position(kUpDowns[1].name)),
        std::string(kUpDowns[2].key) + std::to_string(view_.position(kUpDowns[2].name)),
        std::string(kCopyKey) + (view_.isChecked("chkCopyPath") ? "1" : "0"),
        std::string(kFolderKey) + text::toNarrow(view_.text("tbCopyPath")),
    };
    for (const std::string& line : lines) {
        // The buffer holds the record length: a longer line is cut to it.
        file.append(line, 0, true);
        file.writeLine(false);
    }
    file.openOrThrow(false);
    // The status is read after the final openOrThrow call, so an I/O error from any of the writes
    // above is reported here.
    if (file.status().test(KroFile::kIoErrorBit)) {
        view_.show(text::toWide("Impossibile salvare le impostazioni in " + path), u"Errore",
                   ModalMessageBox::kIconError | ModalMessageBox::kOk);
        return false;
    }
    return true;
}
