/*
 * Reads and writes fixed-length records and text lines in one file through a C stream, reporting
 * problems as status bits. A record is recordLength_ bytes, plus CR LF when hasLineEnd_ is set.
 * setRecordLength allocates the buffer that append and putAt fill and that readRecord,
 * writeRecord, writeLine and readLine use. open picks a stream mode from the mode and from whether
 * the file exists, then notes a trailing end-of-file mark and a byte-order mark; readLine uses the
 * latter to turn UTF-16 or UTF-32 text into code-page bytes. With staging, a created file is
 * written under another name and on close is renamed over the target or held until publish,
 * keepHeld or discard settles it.
 */
#include "records/KroFile.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "core/Text.h"
#include "platform/StreamPosition.h"

namespace {

constexpr char kBlank = ' ';
// The directory entry of a closed file reports sizes below 4 GB only.
constexpr int64_t kClosedSizeLimit = int64_t{1} << 32;

// Only the printable ASCII range counts; readLine blanks the rest on request.
bool isPrintable(int c) {
    return c >= 0x20 && c <= 0x7E;
}

// A character of a UTF-16 or UTF-32 file as a byte of the suite's code page.
int toCodePage(uint32_t codePoint) {
    // Values beyond one UTF-16 unit, and lone surrogate values, cannot be converted as a single
    // unit, so they become '?'.
    if (codePoint > 0xFFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return '?';
    }
    const std::string narrow = text::toNarrow(std::u16string(1, static_cast<char16_t>(codePoint)));
    // A result other than exactly one byte, such as a character the code page lacks, also becomes
    // '?'.
    return narrow.size() == 1 ? static_cast<unsigned char>(narrow[0]) : '?';
}

struct ByteOrderMark {
    std::string_view bytes;
    int encoding;
};

// Longest first, so that FF FE 00 00 is taken for UTF-32 before FF FE.
constexpr ByteOrderMark kMarks[] = {
    {std::string_view("\x00\x00\xFE\xFF", 4), KroFile::kUtf32BigEndian},
    {std::string_view("\xFF\xFE\x00\x00", 4), KroFile::kUtf32LittleEndian},
    {std::string_view("\xEF\xBB\xBF", 3), KroFile::kSingleByte},
    {std::string_view("\xFE\xFF", 2), KroFile::kUtf16BigEndian},
    {std::string_view("\xFF\xFE", 2), KroFile::kUtf16LittleEndian},
};

// The folder of a path, "." for a bare name.
std::string folderOf(const std::string& path) {
    const size_t separator = path.find_last_of("/\\");
    // The separator is kept, so "data/out.kro" gives "data/".
    return separator == std::string::npos ? std::string(".") : path.substr(0, separator + 1);
}

}  // namespace

KroFile::KroFile(bool hasLineEnd, Env* env)
    : env_(env != nullptr ? env : Env::Default()), hasLineEnd_(hasLineEnd) {
    setName("KroFile");
    status_.set(kNoFileBit);
    status_.set(kNoRecordLengthBit);
    status_.set(kNoBufferBit);
}

KroFile::~KroFile() {
    // The qualified call runs this class's close even during destruction. A file still held was
    // never published, so it is removed.
    KroFile::close();
    if (!held_.empty()) {
        env_->deleteFile(held_);
    }
}

const char* KroFile::errorText(int bit) const {
    switch (bit) {
        case kNoFileBit:
            return "Nessun file aperto ";
        case kNoRecordLengthBit:
            return "Lungh. rec. indefinita ";
        case kNoBufferBit:
            return "Record non allocato ";
        case kIoErrorBit:
            return "File I/O error ";
        case kSeekErrorBit:
            return "Posizionam. sul File ";
        default:
            return "Errore non definito ";
    }
}

int64_t KroFile::recordStride() const {
    // For example, a length of 80 with line ends gives a stride of 82 bytes.
    return static_cast<int64_t>(recordLength_) + (hasLineEnd_ ? 2 : 0);
}

// ---- naming and opening ----

void KroFile::setFileName(const char* text) {
    // The name cannot change while a file is open.
    if (isOpen_) {
        return;
    }
    if (text == nullptr || *text == '\0') {
        fileName_.clear();
        status_.set(kNoFileBit);
        return;
    }
    fileName_ = text;
    status_.reset(kNoFileBit);
}

void KroFile::setFileName(const std::string& text) {
    setFileName(text.c_str());
}

void KroFile::setFileName(std::u16string_view text) {
    setFileName(text::toNarrow(text));
}

void KroFile::setMode(int mode) {
    // Any value outside kUpdate..kAppend falls back to kOpenOrCreate.
    mode_ = (mode >= kUpdate && mode <= kAppend) ? mode : kOpenOrCreate;
}

bool KroFile::fileIsThere() const {
    // A directory with that name does not count as the file.
    return env_->fileExists(fileName_) && !env_->isDirectory(fileName_);
}

const char* KroFile::streamModeFor(bool exists) const {
    // nullptr means the mode needs an existing file that is missing, and open then fails. "wb+"
    // empties an existing file.
    switch (mode_) {
        case kUpdate:
            return exists ? "rb+" : nullptr;
        case kCreate:
            return "wb+";
        case kReadOnly:
            return exists ? "rb" : nullptr;
        default:
            return exists ? "rb+" : "wb+";
    }
}

bool KroFile::open(const char* name, int mode) {
    // A held file from the previous close is dropped once a new open starts.
    if (!held_.empty()) {
        env_->deleteFile(held_);  // never published: its block was not logged
        held_.clear();
    }
    // A different name closes the current file first, because setFileName ignores calls while
    // open; a null or equal name keeps the current one.
    if (name != nullptr && fileName_ != name) {
        close();
        setFileName(name);
    }
    if (fileName_.empty()) {
        return false;
    }
    // Closing first: closing may remove the file when it is empty.
    close();
    // Measured after close, since close may have just removed an empty file.
    const bool exists = fileIsThere();
    atEof_ = false;
    setMode(mode);
    const char* streamMode = streamModeFor(exists);
    if (streamMode == nullptr) {
        return false;
    }
    writeFailed_ = false;
    // Only creation with staging enabled writes under the staging name; every other mode opens the
    // named file in place.
    if (staged_ && mode_ == kCreate) {
        if (!openStaged()) {
            return false;
        }
    } else {
        stream_ = env_->openStream(fileName_, streamMode);
    }
    if (stream_ == nullptr) {
        return false;
    }
    isOpen_ = true;
    openedMode_ = mode_;
    lastDirection_ = Direction::kNone;
    atEnd_ = false;
    endsWithEof_ = false;
    hasBom_ = false;
    bomLength_ = 0;
    encoding_ = kSingleByte;
    // A staged stream is a new empty file, so there is nothing to inspect.
    if (exists && staging_.empty()) {
        inspectStart();
    }
    // goToEnd refuses when any status bit is set, including the one for a missing record length,
    // so kAppend needs setRecordLength before open.
    if (mode_ == kAppend && !goToEnd()) {
        close();
        return false;
    }
    if (recordLength_ > 0) {
        countRecords();
    }
    return true;
}

bool KroFile::openStaged() {
    if (env_->isDirectory(fileName_)) {
        return false;  // the name could never be given to the file
    }
    const std::string staging = stagingName(fileName_, stagingTag_);
    env_->deleteFile(staging);  // left behind by a run that was stopped
    stream_ = env_->openStream(staging, "wb+");
    if (stream_ != nullptr) {
        staging_ = staging;
    }
    return stream_ != nullptr;
}

// Notes the end-of-file mark and the byte-order mark of an existing file. A
// file that is a whole number of records has neither.
void KroFile::inspectStart() {
    const int64_t size = fileSize();
    if (size < 0) {
        return;
    }
    // A size that is a multiple of both the length and the stride is taken as plain records. With
    // a length of 80 and line ends, 3280 bytes is skipped, but 1640 bytes (20 records of 82) is
    // not a multiple of 80 and is inspected.
    if (recordLength_ > 0 && size % recordLength_ == 0 && size % recordStride() == 0) {
        return;
    }
    endsWithEof_ = size > 0 && lastByteIsEofMark(size);
    detectByteOrderMark();
}

void KroFile::detectByteOrderMark() {
    // The position is saved and restored so inspection leaves the stream where it was; a short
    // file gives fewer than four bytes and only those are compared.
    const int64_t start = StreamPosition::tell(stream_);
    char head[4] = {};
    std::size_t read = 0;
    if (moveTo(0)) {
        read = std::fread(head, 1, sizeof head, stream_);
    }
    moveTo(start);
    const std::string_view first(head, read);
    // The first match wins, which is why the table's order matters.
    for (const ByteOrderMark& mark : kMarks) {
        if (first.starts_with(mark.bytes)) {
            hasBom_ = true;
            bomLength_ = static_cast<int>(mark.bytes.size());
            encoding_ = mark.encoding;
            return;
        }
    }
}

bool KroFile::lastByteIsEofMark(int64_t size) {
    if (size <= 0) {
        return false;
    }
    // An open file is read through its own stream with the position restored; a closed one is read
    // through a separate read-only stream.
    if (isOpen_) {
        const int64_t start = StreamPosition::tell(stream_);
        const int last = moveTo(size - 1) ? std::fgetc(stream_) : EOF;
        moveTo(start);
        // fgetc returns bytes as 0..255, so the mark is compared as unsigned char.
        return last == static_cast<unsigned char>(kEofMark);
    }
    std::FILE* stream = env_->openStream(fileName_, "rb");
    if (stream == nullptr) {
        return false;
    }
    const int last = StreamPosition::seek(stream, size - 1, SEEK_SET) ? std::fgetc(stream) : EOF;
    std::fclose(stream);
    return last == static_cast<unsigned char>(kEofMark);
}

void KroFile::close() {
    atEof_ = false;
    if (!isOpen_) {
        return;
    }
    // A read-only file skips the flush, the size check and the removal of an empty file.
    const bool readOnly = openedMode_ == kReadOnly;
    bool failed = false;
    int64_t size = -1;
    if (!readOnly) {
        failed = std::fflush(stream_) != 0;
        // The size is taken after the flush so buffered bytes are counted.
        size = streamSize();
        failed = failed || std::ferror(stream_) != 0;
    }
    // fclose runs even after a failed flush, so the stream is released in every case.
    failed = std::fclose(stream_) != 0 || failed;
    stream_ = nullptr;
    isOpen_ = false;
    atEnd_ = false;
    lastDirection_ = Direction::kNone;
    if (readOnly) {
        return;
    }
    if (failed) {
        status_.set(kIoErrorBit);
    }
    if (!staging_.empty()) {
        finishStaged(failed || writeFailed_, size);
    } else if (size == 0) {
        // A plain file left with zero bytes is removed; a size of -1 could not be measured and
        // keeps the file.
        deleteFile();
    }
}

void KroFile::finishStaged(bool failed, int64_t size) {
    // The name is moved out and cleared so staging_ is empty on every path below, whatever the
    // moved-from string holds.
    const std::string staging = std::move(staging_);
    staging_.clear();
    if (failed) {
        status_.set(kIoErrorBit);
        env_->deleteFile(staging);
        return;
    }
    // An empty staged result removes both the staging file and any file under the target name.
    if (size == 0) {
        env_->deleteFile(staging);
        env_->deleteFile(fileName_);
        return;
    }
    if (holdOnClose_) {
        // What waits for its block to be logged must survive a power cut.
        if (!env_->syncFile(staging)) {
            status_.set(kIoErrorBit);
            env_->deleteFile(staging);
            return;
        }
        // The file stays under the staging name until publish, keepHeld, discard, the next open or
        // the destructor.
        held_ = staging;
        return;
    }
    // On a failed rename the staging file is removed and the error bit is set.
    if (!env_->renameFile(staging, fileName_)) {
        status_.set(kIoErrorBit);
        env_->deleteFile(staging);
    }
}

bool KroFile::publish(bool replace) {
    if (held_.empty()) {
        status_.set(kIoErrorBit);
        return false;
    }
    const bool named =
        replace ? env_->renameFile(held_, fileName_) : env_->renameFileNoReplace(held_, fileName_);
    if (named) {
        held_.clear();
        // The name is given; a folder that cannot be synced leaves it given
        // all the same, so the answer is the rename's.
        env_->syncDirectory(folderOf(fileName_));
        return true;
    }
    // The staged file stays held whatever the refusal: its block may be
    // logged already, and a name another program holds open (Windows
    // refuses to replace a file the sorter is reading) takes it later.
    status_.set(kIoErrorBit);
    return false;
}

std::string KroFile::keepHeld() {
    // The caller takes the path over: neither the destructor nor open will delete it afterwards.
    std::string held = std::move(held_);
    held_.clear();
    return held;
}

bool KroFile::discard() {
    if (!held_.empty()) {
        env_->deleteFile(held_);
        held_.clear();
    }
    if (!isOpen_) {
        return true;
    }
    if (staging_.empty()) {
        // Without staging, only a file this object opened in kCreate mode is removed; any other
        // file is just closed and false is returned.
        const bool created = openedMode_ == kCreate;
        close();
        return created ? !env_->fileExists(fileName_) || env_->deleteFile(fileName_) : false;
    }
    // writeFailed_ makes finishStaged delete the staging file instead of renaming or holding it.
    writeFailed_ = true;  // what was written is not to be kept
    const bool hadError = status_.test(kIoErrorBit);
    close();
    if (!hadError) {
        status_.reset(kIoErrorBit);  // dropping on purpose is not an error
    }
    return true;
}

void KroFile::openOrThrow(bool openIt) {
    if (!openIt) {
        close();
        return;
    }
    if (fileName_.empty()) {
        // The message is built only for an empty name.
        throw std::runtime_error("Nome del file " + fileName_ + "\r\n non valido");
    }
    // A null name keeps the current file name; mode_ is the one last set.
    if (!open(nullptr, mode_)) {
        throw std::runtime_error("Apertura di " + fileName_ + "\r\n non riuscita");
    }
}

bool KroFile::deleteFile() {
    if (fileName_.empty()) {
        return false;
    }
    // A staged file counts as existing even when nothing is yet under the target name.
    const bool existed = env_->fileExists(fileName_) || !staging_.empty();
    if (!staging_.empty()) {
        discard();  // the staged text never takes the name
    } else if (isOpen_) {
        close();  // may already remove an empty file
    }
    if (env_->fileExists(fileName_)) {
        return env_->deleteFile(fileName_);
    }
    return existed;
}

// ---- sizes and counts ----

int64_t KroFile::fileSize() {
    if (status_.test(kNoFileBit)) {
        return -1;
    }
    if (isOpen_) {
        return streamSize();
    }
    const int64_t size = env_->fileSize(fileName_);
    // Sizes of 4 GB or more for a closed file are reported as unknown.
    return (size < 0 || size >= kClosedSizeLimit) ? -1 : size;
}

int64_t KroFile::position() {
    return isOpen_ ? StreamPosition::tell(stream_) : -1;
}

int64_t KroFile::streamSize() {
    const int64_t start = StreamPosition::tell(stream_);
    if (start < 0) {
        return -1;
    }
    int64_t size = -1;
    if (StreamPosition::seek(stream_, 0, SEEK_END)) {
        size = StreamPosition::tell(stream_);
    }
    // moveTo also resets the direction, so this seek counts as the positioning call between a
    // write and a read.
    moveTo(start);
    return size;
}

bool KroFile::setRecordLength(int length) {
    // The old buffer is freed first; when the new length is refused, kNoBufferBit blocks record
    // calls until a valid length is given.
    buffer_.clear();
    buffer_.shrink_to_fit();
    status_.set(kNoBufferBit);
    writePosition_ = 0;
    if (length <= 0) {
        return false;
    }
    recordLength_ = length;
    try {
        // Three extra bytes hold the CR LF that readRecord reads with each record and the
        // terminator after it.
        buffer_.assign(static_cast<std::size_t>(length) + 3, '\0');
    } catch (const std::bad_alloc&) {
        status_.set(kAllocationBit);
        return false;
    } catch (const std::length_error&) {
        status_.set(kAllocationBit);
        return false;
    }
    status_.reset(kNoRecordLengthBit);
    status_.reset(kNoBufferBit);
    if (isOpen_) {
        countRecords();
    }
    return true;
}

int KroFile::countRecords() {
    recordCount_ = -1;
    if (status_.test(kNoRecordLengthBit)) {
        return -1;
    }
    // lfOnly_ counts a one-byte line end.
    const int64_t stride = recordStride() - (lfOnly_ ? 1 : 0);
    const int64_t size = fileSize();
    if (stride <= 0 || size < 0) {
        return -1;
    }
    // One byte more than whole records is tolerated only when it is the mark.
    const int64_t rest = size % stride;
    // With a stride of 82, 1641 bytes gives 20 records only when the extra byte is the mark.
    if (rest > 1 || (rest == 1 && !lastByteIsEofMark(size))) {
        return -1;
    }
    const int64_t count = size / stride;
    // Counts beyond int range are refused and left at -1.
    if (count > std::numeric_limits<int>::max()) {
        return -1;
    }
    recordCount_ = static_cast<int>(count);
    return recordCount_;
}

bool KroFile::goToEnd() {
    // Any status bit blocks, including an earlier I/O error.
    if (status_.any()) {
        return false;
    }
    const int count = countRecords();
    // Offset 0 from the end lands on the end-of-file mark, if any, and sets atEnd_.
    if (!seek(0, kFromEnd, false)) {
        return false;
    }
    // The position has moved even when the count fails and false is returned.
    return count != -1;
}

// ---- positioning ----

bool KroFile::moveTo(int64_t offset) {
    // The explicit seek serves as the positioning call, so the next direction change needs no
    // extra one.
    lastDirection_ = Direction::kNone;
    return offset >= 0 && StreamPosition::seek(stream_, offset, SEEK_SET);
}

// The C library asks for a positioning call between a write and a read on the
// same stream; this makes one whenever the direction changes.
void KroFile::prepareFor(Direction next) {
    if (lastDirection_ != Direction::kNone && lastDirection_ != next) {
        StreamPosition::seek(stream_, 0, SEEK_CUR);
    }
    lastDirection_ = next;
}

bool KroFile::seek(int64_t offset, int origin, bool inRecords) {
    if (status_.test(kNoFileBit) || !isOpen_) {
        return false;
    }
    const int64_t old = StreamPosition::tell(stream_);
    if (old < 0) {
        return false;
    }
    if (inRecords) {
        const int64_t stride = recordStride();
        // The range check comes before the multiplication so the byte offset cannot overflow.
        if (stride > 0 && (offset > std::numeric_limits<int64_t>::max() / stride ||
                           offset < std::numeric_limits<int64_t>::min() / stride)) {
            return false;
        }
        offset *= stride;
    }
    int64_t target = 0;
    switch (origin) {
        case kFromStart:
            target = offset;
            break;
        case kFromCurrent:
            // A move back past the start stops at offset 0.
            target = std::max<int64_t>(0, old + offset);
            break;
        case kFromEnd: {
            const int64_t size = streamSize();
            if (size < 0) {
                return false;
            }
            // The mark is left out, so a later write from the end overwrites it.
            target = size - (endsWithEof_ ? 1 : 0) + offset;
            break;
        }
        default:
            return false;
    }
    if (!moveTo(target)) {
        // On failure the old position is put back.
        moveTo(old);
        return false;
    }
    atEof_ = false;
    atEnd_ = origin == kFromEnd && offset == 0;
    return true;
}

bool KroFile::rewind() {
    if (!isOpen_) {
        return false;
    }
    moveTo(0);
    // Clears the stream's error and end flags as well as kIoErrorBit, so reading can start over.
    std::clearerr(stream_);
    atEof_ = false;
    atEnd_ = false;
    status_.reset(kIoErrorBit);
    return true;
}

// ---- the buffer ----

void KroFile::clearBuffer() {
    if (buffer_.empty()) {
        return;
    }
    // The record is filled with blanks and the write position returns to the start.
    std::fill_n(buffer_.begin(), recordLength_, kBlank);
    buffer_[recordLength_] = '\0';
    writePosition_ = 0;
}

bool KroFile::append(std::string_view text, int length, bool clearFirst) {
    if (buffer_.empty()) {
        return false;
    }
    if (clearFirst) {
        clearBuffer();
    }
    // Length 0 takes the whole text and a negative length takes nothing. With a record of 10,
    // writePosition_ 7 and text "abcdef", room is 3, so "abc" is copied and the position becomes
    // 10.
    const std::size_t wanted =
        length == 0 ? text.size() : std::min<std::size_t>(std::max(length, 0), text.size());
    const std::size_t room = static_cast<std::size_t>(std::max(recordLength_ - writePosition_, 0));
    const std::size_t copied = std::min(wanted, room);
    std::copy_n(text.data(), copied, buffer_.begin() + writePosition_);
    writePosition_ += static_cast<int>(copied);
    // The buffer has recordLength_ + 3 bytes, so a terminator at a full record still fits.
    buffer_[writePosition_] = '\0';
    return true;
}

bool KroFile::append(const char* text, int length, bool clearFirst) {
    return append(text != nullptr ? std::string_view(text) : std::string_view(), length,
                  clearFirst);
}

bool KroFile::putAt(std::string_view text, int offset, int length) {
    if (length == 0 && text.empty()) {
        return true;
    }
    if (buffer_.empty()) {
        return false;
    }
    const int64_t span = length == 0 ? static_cast<int64_t>(text.size()) : length;
    // The span must lie inside the record: with a record of 10, offset 8 and length 3 reach 11, so
    // the call fails and sets kBeyondRecordBit.
    if (offset < 0 || span < 0 || offset + span > recordLength_) {
        status_.set(kBeyondRecordBit);
        return false;
    }
    // A text shorter than the span leaves the rest of the span as it was.
    const std::size_t copied = std::min(static_cast<std::size_t>(span), text.size());
    // writePosition_ and the terminator are left unchanged.
    std::copy_n(text.data(), copied, buffer_.begin() + offset);
    return true;
}

bool KroFile::putAt(const char* text, int offset, int length) {
    if (text == nullptr) {
        // A null text is accepted and changes nothing.
        return true;
    }
    return putAt(std::string_view(text), offset, length);
}

// ---- records ----

bool KroFile::readRecord(int index) {
    if (status_.test(kNoFileBit) || status_.test(kNoBufferBit) || !isOpen_) {
        return false;
    }
    const int64_t stride = recordStride();
    // -1 reads at the current position, so records can be read in sequence.
    if (index != -1) {
        atEof_ = false;
        // The int index is multiplied by an int64_t stride, so the offset cannot overflow for any
        // non-negative index.
        if (index < 0 || !moveTo(index * stride)) {
            atEof_ = true;
            return false;
        }
    }
    prepareFor(Direction::kRead);
    const std::size_t wanted = static_cast<std::size_t>(stride);
    const std::size_t read = std::fread(buffer_.data(), 1, wanted, stream_);
    // The whole stride, line end included, is read, and the terminator at recordLength_ cuts the
    // line end off the text.
    buffer_[std::min<std::size_t>(read, recordLength_)] = '\0';
    if (read == wanted) {
        return true;
    }
    // A short read at end of file, or one that starts with the mark, sets atEof_; any other short
    // read is an I/O error.
    if (std::feof(stream_) || (read > 0 && buffer_[0] == kEofMark)) {
        atEof_ = true;
    } else {
        status_.set(kIoErrorBit);
    }
    return false;
}

bool KroFile::canWriteRecords() const {
    return !status_.test(kNoFileBit) && !status_.test(kNoBufferBit) && openedMode_ != kReadOnly &&
           isOpen_;
}

bool KroFile::writeRecord(int index) {
    if (!canWriteRecords()) {
        return false;
    }
    if (index != -1 && (index < 0 || !moveTo(index * recordStride()))) {
        status_.set(kSeekErrorBit);
        return false;
    }
    if (!writeRecordBytes()) {
        status_.set(kIoErrorBit);
        return false;
    }
    // The position after the write extends the record count when the file grew.
    noteRecordsUpTo(StreamPosition::tell(stream_));
    return true;
}

bool KroFile::writeRecordBytes() {
    return writeBytes(std::string_view(buffer_.data(), recordLength_), hasLineEnd_ ? "\r\n" : "");
}

// A write never lowers the count: rewriting a record leaves it as it was.
void KroFile::noteRecordsUpTo(int64_t endOffset) {
    const int64_t stride = recordStride();
    if (recordCount_ < 0 || endOffset < 0 || stride <= 0) {
        return;
    }
    const int64_t records = std::min<int64_t>(endOffset / stride, std::numeric_limits<int>::max());
    // The count only rises, so rewriting a record in place leaves it as it was.
    recordCount_ = std::max(recordCount_, static_cast<int>(records));
}

bool KroFile::rewriteRecord() {
    if (!canWriteRecords()) {
        return false;
    }
    const int64_t stride = recordStride();
    const int64_t current = StreamPosition::tell(stream_);
    // Steps back one stride from the current position, onto the record just read or written.
    if (current < 0 || !moveTo(current - stride)) {
        status_.set(kSeekErrorBit);
        return false;
    }
    if (!writeRecordBytes()) {
        status_.set(kIoErrorBit);
        return false;
    }
    const int64_t after = StreamPosition::tell(stream_);
    if (after < 0 || !moveTo(after - stride)) {
        status_.set(kSeekErrorBit);
        return false;
    }
    // The record is read back so the position ends after it, as it was before the call; the result
    // of this read is not used.
    readRecord(-1);
    return true;
}

bool KroFile::writeLine(bool pageBreak) {
    // Unlike writeRecord, any status bit stops the write.
    if (status_.any() || openedMode_ == kReadOnly || !isOpen_) {
        return false;
    }
    // The text runs to the first NUL, which after append is writePosition_; a page break replaces
    // the line end.
    const auto terminator = std::find(buffer_.begin(), buffer_.end(), '\0');
    const std::string_view text(buffer_.data(), terminator - buffer_.begin());
    const std::string_view tail = pageBreak ? "\f" : (hasLineEnd_ ? "\r\n" : "");
    if (!writeBytes(text, tail)) {
        status_.set(kIoErrorBit);
        return false;
    }
    return true;
}

// Writes body and tail at the current position. Over a file that ends with
// the 0x1A mark, a write at the very end steps back onto the mark, and a
// write that covers the mark forgets it, so appended data never follows it.
bool KroFile::writeBytes(std::string_view body, std::string_view tail) {
    int64_t mark = -1;
    int64_t start = -1;
    if (endsWithEof_) {
        const int64_t size = streamSize();
        start = StreamPosition::tell(stream_);
        // A write at the very end starts on the mark instead of after it.
        if (size > 0 && start == size && moveTo(size - 1)) {
            start = size - 1;
        }
        mark = size - 1;
    }
    prepareFor(Direction::kWrite);
    if (std::fwrite(body.data(), 1, body.size(), stream_) != body.size() ||
        std::fwrite(tail.data(), 1, tail.size(), stream_) != tail.size()) {
        writeFailed_ = true;
        return false;
    }
    const int64_t written = static_cast<int64_t>(body.size() + tail.size());
    // The mark is forgotten only when the written bytes cover its offset.
    if (mark >= 0 && start >= 0 && start <= mark && mark < start + written) {
        endsWithEof_ = false;
    }
    return true;
}

std::size_t KroFile::readRaw(char* destination, std::size_t count) {
    if (!isOpen_ || destination == nullptr) {
        return 0;
    }
    prepareFor(Direction::kRead);
    return std::fread(destination, 1, count, stream_);
}

// ---- lines ----

int KroFile::readLine(int maxLength, bool blankNonPrintable) {
    if (!isOpen_ || status_.test(kNoBufferBit)) {
        return -1;
    }
    // The buffer is zeroed so the text is terminated wherever reading stops.
    std::fill(buffer_.begin(), buffer_.end(), '\0');
    // The byte-order mark is skipped only when reading starts at offset 0.
    if (hasBom_ && StreamPosition::tell(stream_) == 0) {
        moveTo(bomLength_);
    }
    int64_t maximum = maxLength;
    // A larger maxLength grows the record length, losing the buffer contents. With a record of 80
    // and maxLength 200, recordLength_ becomes 200 and at most 202 characters are read.
    if (maximum > static_cast<int64_t>(recordLength_) + 2) {
        if (!setRecordLength(maxLength)) {
            return -1;
        }
        maximum = static_cast<int64_t>(recordLength_) + 2;
    }
    // Zero or a negative maxLength means the record length plus room for a line end.
    if (maximum <= 0) {
        maximum = static_cast<int64_t>(recordLength_) + 2;
    }
    prepareFor(Direction::kRead);
    int64_t count = 0;
    while (count < maximum) {
        const int c = readCharacter();
        if (c == EOF) {
            atEof_ = true;
            return finishLine(count);
        }
        if (c == static_cast<unsigned char>(kEofMark)) {
            // The mark ends the line without setting atEof_; the next call then reaches the real
            // end and returns -1.
            return finishLine(count);
        }
        if (c == '\n') {
            // A CR LF pair ends the line with the CR dropped.
            if (count > 0 && buffer_[count - 1] == '\r') {
                --count;
            }
            buffer_[count] = '\0';
            return static_cast<int>(count);
        }
        // CR is kept even when blanking, so the check for CR LF still finds it.
        const bool blank = blankNonPrintable && c != '\r' && !isPrintable(c);
        buffer_[count++] = blank ? kBlank : static_cast<char>(c);
    }
    // The loop ended on the maximum, not on a line end.
    count = takeLineEndAfterFullPiece(count);
    buffer_[count] = '\0';
    return static_cast<int>(count);
}

int KroFile::finishLine(int64_t count) {
    buffer_[count] = '\0';
    // An empty line returns 0 at its LF, so -1 here means only that the input ended with no text.
    return count == 0 ? -1 : static_cast<int>(count);
}

// A line that fills the maximum exactly keeps its line end: the LF (or CR LF)
// right after it is taken now, so it does not come back as an empty line.
int64_t KroFile::takeLineEndAfterFullPiece(int64_t count) {
    const int64_t before = StreamPosition::tell(stream_);
    const int next = readCharacter();
    if (next == '\n') {
        return (count > 0 && buffer_[count - 1] == '\r') ? count - 1 : count;
    }
    if (next == '\r') {
        // A CR LF after the piece is consumed; the count stays, as the CR was not stored.
        if (readCharacter() == '\n') {
            return count;
        }
        // A CR not followed by LF is put back by stepping to the offset before it.
        moveTo(before);
        return count;
    }
    moveTo(before);
    return count;
}

int KroFile::readCharacter() {
    switch (encoding_) {
        case kUtf16LittleEndian:
            return readUtf16Character(false);
        case kUtf16BigEndian:
            return readUtf16Character(true);
        case kUtf32LittleEndian:
            return readUtf32Character(false);
        case kUtf32BigEndian:
            return readUtf32Character(true);
        default:
            // Single-byte and UTF-8 files are read byte by byte, with no decoding.
            return std::fgetc(stream_);
    }
}

int KroFile::readCodeUnit(int size, bool bigEndian, uint32_t* unit) {
    unsigned char bytes[4] = {};
    if (std::fread(bytes, 1, static_cast<std::size_t>(size), stream_) !=
        static_cast<std::size_t>(size)) {
        return EOF;
    }
    *unit = 0;
    for (int i = 0; i < size; ++i) {
        // Big endian puts the first byte highest, little endian puts it lowest.
        const int shift = 8 * (bigEndian ? size - 1 - i : i);
        *unit |= static_cast<uint32_t>(bytes[i]) << shift;
    }
    return 0;
}

int KroFile::readUtf16Character(bool bigEndian) {
    uint32_t unit = 0;
    if (readCodeUnit(2, bigEndian, &unit) == EOF) {
        return EOF;
    }
    // When the next unit is not a low surrogate, the stream steps back so that unit is read as a
    // character of its own; the pair or the lone high surrogate gives '?'.
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        // A pair stands for one character beyond the code page.
        const int64_t afterHigh = StreamPosition::tell(stream_);
        uint32_t low = 0;
        if (readCodeUnit(2, bigEndian, &low) == EOF || low < 0xDC00 || low > 0xDFFF) {
            moveTo(afterHigh);
        }
        return '?';
    }
    return toCodePage(unit);
}

int KroFile::readUtf32Character(bool bigEndian) {
    uint32_t unit = 0;
    if (readCodeUnit(4, bigEndian, &unit) == EOF) {
        return EOF;
    }
    // Every value goes through toCodePage, so values beyond one UTF-16 unit become '?'.
    return toCodePage(unit);
}
